/*
 * Builds lettering, mirrored halves, solids turned about the y axis and glowing balls out of the
 * Mesh primitives, and wraps finished meshes as one-frame models. The shape helpers append to the
 * caller's mesh. Where a material is passed as an int it is an index into that mesh's own list, so
 * Use has to register it first.
 */
#include "Kit.h"

#include <vector>

#include "PixelFont.h"

namespace assetgen {

void AddText(Mesh& mesh, const std::string& text, float cell, float y0, float y1, int face, int side, float centreX,
             float centreZ) {
    float width = static_cast<float>(TextWidth(text)) * cell;
    float height = static_cast<float>(kGlyphH) * cell;
    float left = centreX - width * 0.5f;
    float top = centreZ + height * 0.5f;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool used[kGlyphH][kGlyphW] = {};
        for (int r = 0; r < kGlyphH; ++r)
            for (int col = 0; col < kGlyphW; ++col) {
                if (!GlyphPixel(c, col, r) || used[r][col]) continue;
                // Greedy block: the horizontal run, extended down while the rows below repeat it.
                int end = col;
                while (end + 1 < kGlyphW && GlyphPixel(c, end + 1, r) && !used[r][end + 1]) ++end;
                int bottom = r;
                // A row joins the block only if its own unused run spans exactly col to end. In an
                // L shape the one-pixel stem therefore stops above the foot, which becomes a
                // full-width block of its own.
                auto rowMatches = [&](int rr) {
                    for (int k = col; k <= end; ++k)
                        if (!GlyphPixel(c, k, rr) || used[rr][k]) return false;
                    if (col > 0 && GlyphPixel(c, col - 1, rr) && !used[rr][col - 1]) return false;
                    if (end + 1 < kGlyphW && GlyphPixel(c, end + 1, rr) && !used[rr][end + 1]) return false;
                    return true;
                };
                while (bottom + 1 < kGlyphH && rowMatches(bottom + 1)) ++bottom;
                for (int rr = r; rr <= bottom; ++rr)
                    for (int k = col; k <= end; ++k) used[rr][k] = true;
                float x0 = left + (static_cast<float>(i) * kGlyphAdvance + static_cast<float>(col)) * cell;
                float x1 = x0 + static_cast<float>(end - col + 1) * cell;
                float z1 = top - static_cast<float>(r) * cell;
                float z0 = top - static_cast<float>(bottom + 1) * cell;
                // The bevel takes 0.22 of a cell from each edge, so a one-pixel block keeps a top
                // 0.56 of a cell wide.
                float inset = cell * 0.22f;
                mesh.BeveledBox(x0, z0, x1, z1, y0, y1, inset, face, side);
            }
    }
}

void AddMirrorX(Mesh& mesh, const Mesh& half) { mesh.Append(half, M4::Scaling(-1, 1, 1)); }

}  // namespace assetgen

namespace assetgen {

void AddRevolveY(Mesh& mesh, const std::vector<std::array<float, 2>>& profile, int segments, bool flat, int material,
                 float phase) {
    Mesh tmp;
    // Copying the list keeps `material` a valid index inside tmp; Append then maps it back.
    tmp.materials = mesh.materials;
    tmp.Lathe(profile, segments, flat, material, 1.0f, phase);
    // z (the lathe axis) becomes y.
    mesh.Append(tmp, M4::RotationX(-kPi / 2));
}

void AddGlowBall(Mesh& mesh, V3 centre, float core, float halo, const Material& coreMat, const Material& haloMat) {
    int c = mesh.Use(coreMat);
    int h = mesh.Use(haloMat);
    mesh.Ellipsoid(centre, {core, core, core}, 10, 6, c);
    // The halo's top lies at 0.15 core above the centre (-0.3 + 0.45), below the core's top at 1.0
    // core, so the core stands out of it.
    mesh.Ellipsoid(centre - V3{0, core * 0.3f, 0}, {halo, core * 0.45f, halo}, 12, 6, h);
}

std::vector<NamedModel> SingleFrames(std::vector<SingleMesh> meshes) {
    std::vector<NamedModel> out;
    for (SingleMesh& m : meshes) {
        // Sort before the move below, which empties m.mesh into the frame.
        m.mesh.SortByMaterial();
        out.push_back({m.file, SingleFrame(m.frame, std::move(m.mesh))});
    }
    return out;
}

}  // namespace assetgen
