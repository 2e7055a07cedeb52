// A small software renderer that lights and draws the generated models the way the game's
// device does (one white light straight down, white ambient, counter-clockwise culled), so the
// content can be reviewed without a display.
#pragma once

#include <array>
#include <vector>

#include "Image.h"
#include "Mesh.h"

namespace assetgen {

struct Texture {
    const Image* image = nullptr;
    bool colorKey = false;  // opaque black is transparent
};

struct RVertex {
    V3 pos;  // world space
    Rgb color;
    float alpha = 1;
    float u = 0, v = 0;
};

class Raster {
public:
    // Renders into a w x h picture at `supersample` times the resolution.
    Raster(int w, int h, int supersample);

    void SetCamera(V3 eye, V3 at, V3 up, float fovY = kPi / 4, float zNear = 1, float zFar = 100);
    void Clear(Rgb c);

    void DrawTriangle(const RVertex& a, const RVertex& b, const RVertex& c, const Texture* tex = nullptr);
    void DrawMesh(const Mesh& mesh, const M4& world);
    // Frames posed at animation time t (matrix keys, sampled as the game samples them).
    void DrawModel(const Model& model, const M4& world, float t = 0);
    // Key-mesh blend as the morph shader computes it.
    void DrawMorph(const std::array<const Mesh*, 3>& keys, std::array<float, 3> weights, const M4& world);
    // Standard quad of width w and depth d at `world`, textured.
    void DrawQuad(float w, float d, const M4& world, const Texture& tex,
                  std::array<float, 8> uv = {1, 1, 1, 0, 0, 1, 0, 0});

    Image Result() const { return color_.Downsample(ss_); }

private:
    bool Project(V3 p, float& sx, float& sy, float& z, float& w) const;
    int W_, H_, ss_;
    Image color_;
    std::vector<float> depth_;
    M4 view_, proj_;
};

// Frame pose at time t: the key matrix as the game picks it.
M4 SampleMatrixKeys(const Animation& anim, float t);

}  // namespace assetgen
