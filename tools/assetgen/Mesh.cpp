/*
 * Turns outlines, profiles and transformed parts into triangles with materials and per-vertex
 * normals. Flat shapes end in Polygon, which goes through AddVertex and AddFace; curved ones go
 * through Lathe, and Ellipsoid builds a unit sphere in a scratch mesh and appends it scaled and
 * moved. Two rules hold the data together: faces and faceMaterials are parallel arrays, and a
 * triangle's vertex order decides which side is its front, so builders orient their input and
 * mirroring transforms swap two corners.
 */
#include "Mesh.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace assetgen {

// Use relies on this to merge materials, so a field left out here would let two different
// materials collapse into one. Floats are compared exactly, and the has_value test comes first so
// that both colours exist when they are dereferenced.
bool operator==(const Material& a, const Material& b) {
    return a.diffuse.r == b.diffuse.r && a.diffuse.g == b.diffuse.g && a.diffuse.b == b.diffuse.b &&
           a.diffuse.a == b.diffuse.a && a.power == b.power && a.specular.x == b.specular.x &&
           a.specular.y == b.specular.y && a.specular.z == b.specular.z && a.emissive.x == b.emissive.x &&
           a.emissive.y == b.emissive.y && a.emissive.z == b.emissive.z && a.texture == b.texture &&
           a.vertexColor.has_value() == b.vertexColor.has_value() &&
           (!a.vertexColor || (a.vertexColor->r == b.vertexColor->r && a.vertexColor->g == b.vertexColor->g &&
                               a.vertexColor->b == b.vertexColor->b && a.vertexColor->a == b.vertexColor->a));
}

Material Paint(float r, float g, float b, float glow, float power) {
    Material m;
    m.diffuse = {r, g, b, 1};
    m.power = power;
    m.emissive = {r * glow, g * glow, b * glow};
    return m;
}

// New materials go at the end, so indices handed out earlier stay valid.
int Mesh::Use(const Material& m) {
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i] == m) return static_cast<int>(i);
    materials.push_back(m);
    return static_cast<int>(materials.size() - 1);
}

// Vertices are not shared or merged, which lets neighbouring faces keep different normals at the
// same point. A normal of nearly zero length becomes (0, 1, 0) in Normalize.
uint32_t Mesh::AddVertex(V3 p, V3 n, float u, float v) {
    vertices.push_back({p, Normalize(n), u, v});
    return static_cast<uint32_t>(vertices.size() - 1);
}

// The check runs before either push, so a throw leaves the two arrays equally long. Vertex indices
// are not checked.
void Mesh::AddFace(uint32_t a, uint32_t b, uint32_t c, int material) {
    if (material < 0 || material >= static_cast<int>(materials.size()))
        throw std::logic_error("face uses an unknown material in " + name);
    faces.push_back({a, b, c});
    faceMaterials.push_back(static_cast<uint32_t>(material));
}

namespace {

// Normal of a ring wound the game's way (Cross(b - a, c - a) is the front).
V3 RingNormal(const std::vector<V3>& ring) {
    // Sums the cross products of a fan from ring[0]. The result is not normalised: its length is
    // twice the area of a flat ring, and it is zero for fewer than three points.
    V3 n{};
    for (size_t i = 1; i + 1 < ring.size(); ++i) n = n + Cross(ring[i] - ring[0], ring[i + 1] - ring[0]);
    return n;
}

// Shoelace formula with x and z as the plane. The unit square (0,0), (0,1), (1,1), (1,0) sums to
// -2 and gives -1; that negative order is the one whose triangles face +y.
float SignedAreaXZ(const std::vector<std::array<float, 2>>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& q = p[i];
        const auto& r = p[(i + 1) % p.size()];
        a += q[0] * r[1] - r[0] * q[1];
    }
    return a * 0.5f;
}

// Ear clipping of a simple polygon in the xz plane. Returns index triples that face +y.
std::vector<std::array<int, 3>> TriangulateXZ(std::vector<std::array<float, 2>> p) {
    // Only the index list is reversed, not the points, so the triples returned refer to the
    // caller's own numbering.
    std::vector<int> idx(p.size());
    std::iota(idx.begin(), idx.end(), 0);
    // Work on a clockwise-from-above (negative area) ordering.
    if (SignedAreaXZ(p) > 0) std::reverse(idx.begin(), idx.end());
    auto cross2 = [&](int a, int b, int c) {
        return (p[b][0] - p[a][0]) * (p[c][1] - p[a][1]) - (p[b][1] - p[a][1]) * (p[c][0] - p[a][0]);
    };
    std::vector<std::array<int, 3>> out;
    int guard = 0;
    while (idx.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            int a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
            if (cross2(a, b, c) >= 0) continue;  // reflex (or flat) corner for a clockwise ring
            bool inside = false;
            for (int q : idx) {
                if (q == a || q == b || q == c) continue;
                // The tests are strict, so a point lying exactly on the candidate's border does
                // not block the clip.
                if (cross2(a, b, q) < 0 && cross2(b, c, q) < 0 && cross2(c, a, q) < 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        // A full pass without an ear means that the ring crosses itself or has collapsed to a
        // line. Otherwise each pass removes one corner, so six points yield four triangles.
        if (!clipped) throw std::logic_error("outline cannot be triangulated");
    }
    if (idx.size() == 3) out.push_back({idx[0], idx[1], idx[2]});
    return out;
}

}  // namespace

// The fan from the first corner covers the ring correctly only when it is convex; concave outlines
// go through TriangulateXZ first. All corners share one normal, which gives the flat shading.
void Mesh::Polygon(const std::vector<V3>& ring, int material) {
    V3 n = RingNormal(ring);
    std::vector<uint32_t> ids;
    for (const V3& p : ring) ids.push_back(AddVertex(p, n));
    for (size_t i = 1; i + 1 < ids.size(); ++i) AddFace(ids[0], ids[i], ids[i + 1], material);
}

// Needs lo below hi in y, as swapped heights would turn the faces inward. The material is passed
// for the bottom too, so the box is closed, unlike a Prism with its default bottom.
void Mesh::Box(V3 lo, V3 hi, int material) {
    std::vector<std::array<float, 2>> outline = {{lo.x, lo.z}, {lo.x, hi.z}, {hi.x, hi.z}, {hi.x, lo.z}};
    Prism(outline, lo.y, hi.y, material, material, material);
}

void Mesh::Prism(const std::vector<std::array<float, 2>>& outlineIn, float y0, float y1, int top, int side,
                 int bottom) {
    std::vector<std::array<float, 2>> outline = outlineIn;
    // The side quads below face outward only when the outline runs in the negative-area order.
    if (SignedAreaXZ(outline) > 0) std::reverse(outline.begin(), outline.end());
    auto tris = TriangulateXZ(outline);
    for (const auto& t : tris) {
        Tri({outline[t[0]][0], y1, outline[t[0]][1]}, {outline[t[1]][0], y1, outline[t[1]][1]},
            {outline[t[2]][0], y1, outline[t[2]][1]}, top);
        // The last two corners are swapped so that the same triangle faces -y.
        if (bottom >= 0)
            Tri({outline[t[0]][0], y0, outline[t[0]][1]}, {outline[t[2]][0], y0, outline[t[2]][1]},
                {outline[t[1]][0], y0, outline[t[1]][1]}, bottom);
    }
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto& p = outline[i];
        const auto& q = outline[(i + 1) % outline.size()];
        Quad({p[0], y0, p[1]}, {q[0], y0, q[1]}, {q[0], y1, q[1]}, {p[0], y1, p[1]}, side);
    }
}

void Mesh::BeveledSlab(const std::vector<std::array<float, 2>>& outlineIn, float y0, float y1, float inset, int top,
                       int bevel, int bottom) {
    // The centre is the plain average of the corners, so unevenly spaced points pull it toward the
    // crowded side.
    float cx = 0, cz = 0;
    for (const auto& p : outlineIn) {
        cx += p[0];
        cz += p[1];
    }
    cx /= static_cast<float>(outlineIn.size());
    cz /= static_cast<float>(outlineIn.size());
    std::vector<std::array<float, 2>> inner;
    for (const auto& p : outlineIn) {
        float dx = p[0] - cx, dz = p[1] - cz;
        float l = std::sqrt(dx * dx + dz * dz);
        // Moves the corner by `inset` along its line to the centre: at distance 2 with inset 0.5,
        // k is 0.75. A corner no farther away than the inset keeps a tenth of its distance
        // instead, which avoids dividing by zero or passing through the centre.
        float k = l > inset ? (l - inset) / l : 0.1f;
        inner.push_back({cx + dx * k, cz + dz * k});
    }
    BeveledSlabTo(outlineIn, inner, y0, y1, top, bevel, bottom);
}

// Here each edge moves in by the full inset, whereas BeveledSlab moves the corners by it along the
// diagonal. The inset must stay below half the shorter side, or the inner corners meet or cross.
void Mesh::BeveledBox(float x0, float z0, float x1, float z1, float y0, float y1, float inset, int top, int bevel,
                      int bottom) {
    BeveledSlabTo(
        {{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}},
        {{x0 + inset, z0 + inset}, {x0 + inset, z1 - inset}, {x1 - inset, z1 - inset}, {x1 - inset, z0 + inset}}, y0,
        y1, top, bevel, bottom);
}

void Mesh::BeveledSlabTo(std::vector<std::array<float, 2>> outline, std::vector<std::array<float, 2>> inner, float y0,
                         float y1, int top, int bevel, int bottom) {
    // inner[i] is the top corner belonging to outline[i], so both lists have to be reversed
    // together.
    if (SignedAreaXZ(outline) > 0) {
        std::reverse(outline.begin(), outline.end());
        std::reverse(inner.begin(), inner.end());
    }
    // A vertical wall takes the lowest 35% of the height and the slanted bevel the rest: from 0 to
    // 2 the rim is at 0.7.
    float rim = y0 + (y1 - y0) * 0.35f;
    auto tris = TriangulateXZ(inner);
    for (const auto& t : tris)
        Tri({inner[t[0]][0], y1, inner[t[0]][1]}, {inner[t[1]][0], y1, inner[t[1]][1]},
            {inner[t[2]][0], y1, inner[t[2]][1]}, top);
    if (bottom >= 0) {
        auto bt = TriangulateXZ(outline);
        for (const auto& t : bt)
            Tri({outline[t[0]][0], y0, outline[t[0]][1]}, {outline[t[2]][0], y0, outline[t[2]][1]},
                {outline[t[1]][0], y0, outline[t[1]][1]}, bottom);
    }
    for (size_t i = 0; i < outline.size(); ++i) {
        size_t j = (i + 1) % outline.size();
        const auto& p = outline[i];
        const auto& q = outline[j];
        Quad({p[0], y0, p[1]}, {q[0], y0, q[1]}, {q[0], rim, q[1]}, {p[0], rim, p[1]}, bevel);
        // If the inner edge is not parallel to the outer one this quad is slightly bent; it is
        // split from p to inner[j] and shaded with one combined normal.
        Quad({p[0], rim, p[1]}, {q[0], rim, q[1]}, {inner[j][0], y1, inner[j][1]}, {inner[i][0], y1, inner[i][1]},
             bevel);
    }
}

void Mesh::Lathe(const std::vector<std::array<float, 2>>& profile, int segments, bool flat, int material, float squashY,
                 float phase) {
    size_t n = profile.size();
    if (n < 2) return;
    // Outward normals of the profile segments in (r, z).
    std::vector<std::array<float, 2>> segN(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        float dr = profile[i + 1][0] - profile[i][0], dz = profile[i + 1][1] - profile[i][1];
        float l = std::sqrt(dr * dr + dz * dz);
        // The segment's direction turned a quarter, which points outward for a profile running
        // from back to front: (1,0) to (1,2) gives (1,0). Listing the profile from front to back
        // would turn both normals and winding inward.
        segN[i] = l > 0 ? std::array<float, 2>{dz / l, -dr / l} : std::array<float, 2>{1, 0};
    }
    auto point = [&](size_t i, int j) {
        float a = phase + 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        return V3{profile[i][0] * std::cos(a), profile[i][0] * std::sin(a) * squashY, profile[i][1]};
    };
    auto normalAt = [&](std::array<float, 2> nr, int j) {
        float a = phase + 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        // A squashed surface: scale y of the position by s means normals scale y by 1/s.
        return Normalize(V3{nr[0] * std::cos(a), nr[0] * std::sin(a) / squashY, nr[1]});
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        if (profile[i][0] == profile[i + 1][0] && profile[i][1] == profile[i + 1][1]) continue;
        // Smooth shading averages a segment's normal with its neighbour's unless they differ by
        // more than about 50 degrees (cosine below 0.64). A cylinder wall meeting a flat cap has
        // cosine 0 and so keeps a sharp edge.
        auto blend = [&](size_t other) {
            if (flat || other >= n - 1) return segN[i];
            float d = segN[i][0] * segN[other][0] + segN[i][1] * segN[other][1];
            if (d < 0.64f) return segN[i];
            float r = segN[i][0] + segN[other][0], z = segN[i][1] + segN[other][1];
            float l = std::sqrt(r * r + z * z);
            return std::array<float, 2>{r / l, z / l};
        };
        std::array<float, 2> n0 = i > 0 ? blend(i - 1) : segN[i];
        std::array<float, 2> n1 = blend(i + 1);
        for (int j = 0; j < segments; ++j) {
            V3 a = point(i, j), b = point(i, j + 1), c = point(i + 1, j + 1), d = point(i + 1, j);
            // Outward reference at the middle of the quad.
            std::array<float, 2> mid = segN[i];
            float am = phase + 2 * kPi * (static_cast<float>(j) + 0.5f) / static_cast<float>(segments);
            // Only the sign of its dot product with the ring's normal is used, so a positive
            // squashY can be left out.
            V3 out{mid[0] * std::cos(am), mid[0] * std::sin(am), mid[1]};
            std::vector<V3> ring = {a, b, c, d};
            std::vector<V3> nrm;
            if (flat) {
                V3 fn = RingNormal(ring);
                if (Length(fn) < 1e-9f) fn = out;
                nrm = {fn, fn, fn, fn};
            } else {
                nrm = {normalAt(n0, j), normalAt(n0, j + 1), normalAt(n1, j + 1), normalAt(n1, j)};
            }
            // Drop the degenerate corner at a pole.
            std::vector<int> keep;
            // At radius 0 two corners coincide and the quad becomes a triangle. The tolerance is
            // needed because a computed radius, such as Ellipsoid's sine of pi, may be only nearly
            // zero.
            for (int k = 0; k < 4; ++k) {
                bool dup = false;
                for (int q : keep)
                    if (Length(ring[k] - ring[q]) < 1e-6f) dup = true;
                if (!dup) keep.push_back(k);
            }
            if (keep.size() < 3) continue;
            std::vector<int> order = keep;
            std::vector<V3> kept;
            for (int k : order) kept.push_back(ring[k]);
            if (Dot(RingNormal(kept), out) < 0) std::reverse(order.begin(), order.end());
            std::vector<uint32_t> ids;
            for (int k : order) ids.push_back(AddVertex(ring[k], flat ? RingNormal(kept) : nrm[k]));
            // `kept` still has the corners in their original order, so when the winding was
            // reversed above, the stored normals must be negated to agree with it.
            if (flat && Dot(RingNormal(kept), out) < 0)
                for (uint32_t id : ids) vertices[id].normal = -vertices[id].normal;
            for (size_t k = 1; k + 1 < ids.size(); ++k) AddFace(ids[0], ids[k], ids[k + 1], material);
        }
    }
}

void Mesh::Ellipsoid(V3 c, V3 r, int slices, int stacks, int material) {
    Mesh unit;
    unit.materials = materials;
    std::vector<std::array<float, 2>> profile;
    for (int i = 0; i <= stacks; ++i) {
        float a = kPi * static_cast<float>(i) / static_cast<float>(stacks);
        // Runs from the pole at z = -1 to the one at z = +1. Neighbouring segments turn by 180 /
        // stacks degrees, so with three stacks (60 degrees) Lathe leaves creases, while four (45
        // degrees) shade smoothly.
        profile.push_back({std::sin(a), -std::cos(a)});
    }
    unit.Lathe(profile, slices, false, material);
    // With row vectors the left factor acts first: scale about the origin, then move to c.
    Append(unit, M4::Scaling(r.x, r.y, r.z) * M4::Translation(c));
}

void Mesh::Pyramid(const std::vector<V3>& base, V3 apex, int material, int baseMaterial) {
    V3 centre{};
    for (const V3& p : base) centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(base.size()));
    // A quarter of the way up from the base centre is inside the solid for a convex base. A side
    // whose normal points toward it gets two corners swapped, so the sides face outward whichever
    // way the base was wound.
    V3 interior = Lerp(centre, apex, 0.25f);
    for (size_t i = 0; i < base.size(); ++i) {
        std::vector<V3> t = {base[i], base[(i + 1) % base.size()], apex};
        V3 f = RingNormal(t);
        if (Dot(f, t[0] - interior) < 0) std::swap(t[1], t[2]);
        Polygon(t, material);
    }
    if (baseMaterial >= 0) {
        std::vector<V3> b = base;
        // The base has to face away from the apex.
        if (Dot(RingNormal(b), centre - apex) < 0) std::reverse(b.begin(), b.end());
        Polygon(b, baseMaterial);
    }
}

// `other` must be a different mesh, because the loops push into the same vectors they would be
// reading. The name and vertexColors of this mesh stay as they are.
void Mesh::Append(const Mesh& other, const M4& m) {
    std::vector<int> remap;
    // Index 0 in `other` may be index 5 here, so face materials are translated through this table.
    // Materials no face uses are added as well.
    for (const Material& mat : other.materials) remap.push_back(Use(mat));
    // Must be read before the vertices are added, since it is the offset for the new faces.
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (const Vertex& v : other.vertices)
        vertices.push_back({TransformPoint(v.pos, m), TransformNormal(v.normal, m), v.u, v.v});
    // A negative determinant means the transform mirrors, which would turn each triangle's front
    // to the back.
    bool mirror = Determinant3(m) < 0;
    for (size_t i = 0; i < other.faces.size(); ++i) {
        auto f = other.faces[i];
        if (mirror) std::swap(f[1], f[2]);
        faces.push_back({f[0] + base, f[1] + base, f[2] + base});
        faceMaterials.push_back(static_cast<uint32_t>(remap[other.faceMaterials[i]]));
    }
    textured = textured || other.textured;
}

// Changes the mesh in place, so successive calls accumulate, the first one acting first.
void Mesh::Transform(const M4& m) {
    for (Vertex& v : vertices) {
        v.pos = TransformPoint(v.pos, m);
        v.normal = TransformNormal(v.normal, m);
    }
    if (Determinant3(m) < 0)
        for (auto& f : faces) std::swap(f[1], f[2]);
}

// Sorts face indices rather than faces, so that both parallel arrays can be rebuilt in the same
// order: materials 1,0,1,0 give the order 1,3,0,2. The stable sort keeps the drawing order within
// a material.
void Mesh::SortByMaterial() {
    std::vector<size_t> order(faces.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return faceMaterials[a] < faceMaterials[b]; });
    std::vector<std::array<uint32_t, 3>> f;
    std::vector<uint32_t> m;
    for (size_t i : order) {
        f.push_back(faces[i]);
        m.push_back(faceMaterials[i]);
    }
    faces = std::move(f);
    faceMaterials = std::move(m);
}

// With no vertices the start value comes back, so for an empty mesh Min is 1e9 and Max is -1e9,
// larger and smaller than each other the wrong way round.
V3 Mesh::Min() const {
    V3 r{1e9f, 1e9f, 1e9f};
    for (const Vertex& v : vertices) r = {std::min(r.x, v.pos.x), std::min(r.y, v.pos.y), std::min(r.z, v.pos.z)};
    return r;
}

V3 Mesh::Max() const {
    V3 r{-1e9f, -1e9f, -1e9f};
    for (const Vertex& v : vertices) r = {std::max(r.x, v.pos.x), std::max(r.y, v.pos.y), std::max(r.z, v.pos.z)};
    return r;
}

Mesh MirrorX(const Mesh& m) {
    Mesh r;
    r.name = m.name;
    r.textured = m.textured;
    // Copied by hand because Append does not carry this flag over.
    r.vertexColors = m.vertexColors;
    r.Append(m, M4::Scaling(-1, 1, 1));
    return r;
}

// The mesh is taken by value and moved along, so a caller that passes std::move avoids a copy. The
// frame keeps its identity matrix and the model has no animations.
Model SingleFrame(const std::string& frameName, Mesh mesh) {
    Model model;
    Frame f;
    f.name = frameName;
    f.mesh = std::move(mesh);
    model.frames.push_back(std::move(f));
    return model;
}

}  // namespace assetgen
