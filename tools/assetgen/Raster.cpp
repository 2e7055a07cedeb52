/*
 * Draws lit, textured triangles into a colour image with a depth buffer, all on the CPU. SetCamera
 * fixes the view and Clear resets colour and depth before a new picture. Models are walked frame
 * by frame down to their meshes, whose faces are lit at the corners; these, like morphs and quads,
 * end in DrawTriangle, which projects, culls, tests depth and blends. Matrices act on row vectors,
 * so a product applies its left factor first.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

// Everything is drawn on the enlarged grid, so W_ and H_ are the supersampled sizes. Depth starts
// at 1, the far plane.
Raster::Raster(int w, int h, int supersample)
    : W_(w * supersample),
      H_(h * supersample),
      ss_(supersample),
      color_(W_, H_),
      depth_(static_cast<size_t>(W_) * static_cast<size_t>(H_), 1.0f) {}

void Raster::SetCamera(V3 eye, V3 at, V3 up, float fovY, float zNear, float zFar) {
    // z points from the eye to the target, which makes the view left-handed. Eye and target must
    // differ, and up must not be parallel to the view direction, or the cross product vanishes.
    V3 z = Normalize(at - eye);
    V3 x = Normalize(Cross(up, z));
    V3 y = Cross(z, x);
    view_ = M4::Identity();
    view_.m[0][0] = x.x;
    view_.m[1][0] = x.y;
    view_.m[2][0] = x.z;
    view_.m[0][1] = y.x;
    view_.m[1][1] = y.y;
    view_.m[2][1] = y.z;
    view_.m[0][2] = z.x;
    view_.m[1][2] = z.y;
    view_.m[2][2] = z.z;
    view_.m[3][0] = -Dot(x, eye);
    view_.m[3][1] = -Dot(y, eye);
    view_.m[3][2] = -Dot(z, eye);
    // fovY is in radians. Dividing by the aspect ratio below keeps shapes from being stretched on
    // pictures that are not square.
    float ys = 1.0f / std::tan(fovY / 2);
    float xs = ys / (static_cast<float>(W_) / static_cast<float>(H_));
    proj_ = M4{};
    proj_.m[0][0] = xs;
    proj_.m[1][1] = ys;
    // Maps zNear to depth 0 and zFar to 1 after the division by w. With 1 and 101 the terms are
    // 1.01 and -1.01, so z = 101 gives 101 / 101 = 1.
    proj_.m[2][2] = zFar / (zFar - zNear);
    proj_.m[2][3] = 1;
    proj_.m[3][2] = -zNear * zFar / (zFar - zNear);
}

void Raster::Clear(Rgb c) {
    for (int y = 0; y < H_; ++y)
        for (int x = 0; x < W_; ++x) color_.At(x, y) = c;
    std::fill(depth_.begin(), depth_.end(), 1.0f);
}

bool Raster::Project(V3 p, float& sx, float& sy, float& z, float& w) const {
    V3 v = TransformPoint(p, view_);
    float cx = v.x * proj_.m[0][0];
    float cy = v.y * proj_.m[1][1];
    float cz = v.z * proj_.m[2][2] + proj_.m[3][2];
    w = v.z;
    // Points behind the eye or almost at it are refused, as dividing by such a w would flip or
    // blow up the result.
    if (w < 0.01f) return false;
    sx = (cx / w + 1) * 0.5f * static_cast<float>(W_);
    // Flipped because image rows count downward.
    sy = (1 - cy / w) * 0.5f * static_cast<float>(H_);
    z = cz / w;
    return true;
}

namespace {
// Blends the four nearest texels and wraps at the borders. Texel centres lie at half positions,
// hence the -0.5: u = 0.5 on a width of 4 gives 1.5, an equal mix of texels 1 and 2.
Rgb Sample(const Texture& t, float u, float v, float& alpha) {
    const Image& im = *t.image;
    float fx = u * static_cast<float>(im.Width()) - 0.5f, fy = v * static_cast<float>(im.Height()) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float ax = fx - static_cast<float>(x0), ay = fy - static_cast<float>(y0);
    Rgb acc;
    float aacc = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // The second modulo handles negative positions: -1 on a width of 4 becomes 3.
            int x = ((x0 + i) % im.Width() + im.Width()) % im.Width();
            int y = ((y0 + j) % im.Height() + im.Height()) % im.Height();
            float wgt = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
            const Rgb& p = im.At(x, y);
            bool key = t.colorKey && ToByte(p.r) == 0 && ToByte(p.g) == 0 && ToByte(p.b) == 0;
            acc = acc + p * wgt;
            aacc += (key ? 0.0f : 1.0f) * wgt;
        }
    alpha = aacc;
    return acc;
}
}  // namespace

void Raster::DrawTriangle(const RVertex& a, const RVertex& b, const RVertex& c, const Texture* tex) {
    float sx[3], sy[3], sz[3], sw[3];
    const RVertex* v[3] = {&a, &b, &c};
    // There is no clipping: one refused corner drops the whole triangle.
    for (int i = 0; i < 3; ++i)
        if (!Project(v[i]->pos, sx[i], sy[i], sz[i], sw[i])) return;
    // Twice the signed area, positive for clockwise corners since y grows downward: (0,0), (10,0),
    // (0,10) gives 100. Rejecting zero also protects the divisions by area below.
    float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sy[1] - sy[0]) * (sx[2] - sx[0]);
    if (area <= 0) return;  // counter-clockwise on screen: culled
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    int x1 = std::min(W_ - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    int y1 = std::min(H_ - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float w0 = (sx[1] - px) * (sy[2] - py) - (sy[1] - py) * (sx[2] - px);
            float w1 = (sx[2] - px) * (sy[0] - py) - (sy[2] - py) * (sx[0] - px);
            float w2 = (sx[0] - px) * (sy[1] - py) - (sy[0] - py) * (sx[1] - px);
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            w0 /= area;
            w1 /= area;
            w2 /= area;
            float z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
            size_t di = static_cast<size_t>(y) * static_cast<size_t>(W_) + static_cast<size_t>(x);
            // Equal depth loses, so of two surfaces at the same depth the one drawn first stays.
            if (z < 0 || z >= depth_[di]) continue;
            // Perspective-correct attributes.
            float q0 = w0 / sw[0], q1 = w1 / sw[1], q2 = w2 / sw[2];
            // Dividing by w gives nearer corners more weight. Halfway between corners at w = 1 and
            // w = 3, the shares are 0.5 and 0.167, which normalise to 0.75 and 0.25.
            float qs = q0 + q1 + q2;
            q0 /= qs;
            q1 /= qs;
            q2 /= qs;
            Rgb col = a.color * q0 + b.color * q1 + c.color * q2;
            float alpha = a.alpha * q0 + b.alpha * q1 + c.alpha * q2;
            if (tex && tex->image) {
                float ta = 1;
                Rgb t = Sample(*tex, a.u * q0 + b.u * q1 + c.u * q2, a.v * q0 + b.v * q1 + c.v * q2, ta);
                col = {col.r * t.r, col.g * t.g, col.b * t.b};
                alpha *= ta;
                // Leaves before the depth write, so whatever is drawn later behind a fully
                // transparent texel still shows.
                if (ta <= 0.0f) continue;
            }
            col = {std::min(col.r, 1.0f), std::min(col.g, 1.0f), std::min(col.b, 1.0f)};
            alpha = std::clamp(alpha, 0.0f, 1.0f);
            color_.At(x, y) = Mix(color_.At(x, y), col, alpha);
            // Translucent pixels write depth as well, which is why drawing order matters.
            depth_[di] = z;
        }
}

namespace {
RVertex Lit(const Vertex& v, const Material& m, const M4& world) {
    V3 n = TransformNormal(v.normal, world);
    // Only the upward part of the normal counts; faces turned sideways or down get no light from
    // above. The sum may exceed 1 and is capped per pixel in DrawTriangle.
    float d = std::max(0.0f, n.y);
    // As the game lights it: white ambient times the material, the light from above times the
    // vertex colour (the material's where it has none), plus the glow.
    Rgb dif{m.diffuse.r, m.diffuse.g, m.diffuse.b};
    Rgba lit = m.vertexColor.value_or(m.diffuse);
    Rgb c = dif + Rgb{lit.r, lit.g, lit.b} * d + Rgb{m.emissive.x, m.emissive.y, m.emissive.z};
    return {TransformPoint(v.pos, world), c, m.diffuse.a, v.u, v.v};
}
}  // namespace

void Raster::DrawMesh(const Mesh& mesh, const M4& world) {
    // Opaque subsets first, then translucent ones, as the game draws them.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < mesh.faces.size(); ++i) {
            const Material& m = mesh.materials[mesh.faceMaterials[i]];
            bool translucent = m.diffuse.a < 1.0f;
            if (translucent != (pass == 1)) continue;
            const auto& f = mesh.faces[i];
            DrawTriangle(Lit(mesh.vertices[f[0]], m, world), Lit(mesh.vertices[f[1]], m, world),
                         Lit(mesh.vertices[f[2]], m, world));
        }
}

// Wraps t at the last key's time and jumps to the nearer key without blending. Keys must be in
// ascending time. With keys at 0, 10 and 20, t = 27 wraps to 7, which is 0.7 of the way from 0 to
// 10, so the key at 10 is returned.
M4 SampleMatrixKeys(const Animation& anim, float t) {
    const auto& keys = anim.keys;
    if (keys.empty()) return M4::Identity();
    float last = static_cast<float>(keys.back().time);
    // A single key at time 0 would otherwise make fmod divide by zero.
    if (last == 0) return keys[0].matrix;
    float tt = std::fmod(t, last);
    size_t i = 0;
    while (i < keys.size() && static_cast<float>(keys[i].time) < tt) ++i;
    size_t p = i > 0 ? i - 1 : 0;
    size_t n = i < keys.size() ? i : 0;
    float tp = static_cast<float>(keys[p].time), tn = static_cast<float>(keys[n].time);
    if (tp == tn) return keys[p].matrix;
    float f = (tt - tp) / (tn - tp);
    return f <= 0.5f ? keys[p].matrix : keys[n].matrix;
}

namespace {
// An animation replaces the frame's own matrix instead of adding to it. Children inherit the
// resulting world matrix, so moving a frame moves everything below it.
void DrawFrame(Raster& r, const Model& model, const Frame& f, const M4& parent, float t) {
    M4 local = f.matrix;
    for (const Animation& a : model.animations)
        if (a.frame == f.name) local = SampleMatrixKeys(a, t);
    M4 world = local * parent;
    if (f.mesh) r.DrawMesh(*f.mesh, world);
    for (const Frame& c : f.children) DrawFrame(r, model, c, world, t);
}
}  // namespace

void Raster::DrawModel(const Model& model, const M4& world, float t) {
    for (const Frame& f : model.frames) DrawFrame(*this, model, f, world, t);
}

// Faces and materials come from the first mesh alone, so all three must number their vertices
// alike. Shading uses the blended height before the world transform.
void Raster::DrawMorph(const std::array<const Mesh*, 3>& keys, std::array<float, 3> weights, const M4& world) {
    const Mesh& k0 = *keys[0];
    for (size_t i = 0; i < k0.faces.size(); ++i) {
        const Material& m = k0.materials[k0.faceMaterials[i]];
        RVertex rv[3];
        for (int j = 0; j < 3; ++j) {
            uint32_t vi = k0.faces[i][static_cast<size_t>(j)];
            V3 p = keys[0]->vertices[vi].pos * weights[0] + keys[1]->vertices[vi].pos * weights[1] +
                   keys[2]->vertices[vi].pos * weights[2];
            // The shader's shading: half bright at the base, full at height 1 and above.
            float shade = 0.5f + 0.5f * std::clamp(p.y, 0.0f, 1.0f);
            rv[j] = {TransformPoint(p, world), Rgb{m.diffuse.r, m.diffuse.g, m.diffuse.b} * shade, m.diffuse.a, 0, 0};
        }
        DrawTriangle(rv[0], rv[1], rv[2]);
    }
}

// A flat rectangle at y = 0, w along x and d along z, with uv pairs in the order of p. White
// corners leave the texture's colours unchanged.
void Raster::DrawQuad(float w, float d, const M4& world, const Texture& tex, std::array<float, 8> uv) {
    V3 p[4] = {{w, 0, 0}, {w, 0, d}, {0, 0, 0}, {0, 0, d}};
    RVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {TransformPoint(p[i], world), Rgb{1, 1, 1}, 1, uv[static_cast<size_t>(2 * i)],
                uv[static_cast<size_t>(2 * i + 1)]};
    // Both triangles share the diagonal from corner 1 to corner 2 and are wound to face up; from
    // below they are culled.
    DrawTriangle(v[1], v[0], v[2], &tex);
    DrawTriangle(v[1], v[2], v[3], &tex);
}

}  // namespace assetgen
