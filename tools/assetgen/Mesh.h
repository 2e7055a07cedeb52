// In-memory meshes, frame trees and animations, and the shape builders the models are made of.
//
// Winding: the game culls counter-clockwise triangles, so every triangle (a, b, c) is written
// with Cross(b - a, c - a) pointing out of the solid (clockwise seen from outside in the
// left-handed frame). Every vertex carries its own normal, so a reader never has to split one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Math.h"

namespace assetgen {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

struct Material {
    Rgba diffuse;
    float power = 8;
    V3 specular{0, 0, 0};
    V3 emissive{0, 0, 0};
    std::string texture;  // empty: no texture
    // With vertex colours, the colour of this material's vertices when it differs from the
    // diffuse: the device takes the light's share from the vertex colour and the ambient share
    // from the material.
    std::optional<Rgba> vertexColor;
};

bool operator==(const Material& a, const Material& b);

// A flat colour with a matching glow: emissive is `glow` times the diffuse colour.
Material Paint(float r, float g, float b, float glow = 0, float power = 8);

struct Vertex {
    V3 pos;
    V3 normal;
    float u = 0, v = 0;
};

struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<uint32_t> faceMaterials;
    std::vector<Material> materials;
    bool textured = false;      // write texture coordinates
    bool vertexColors = false;  // write vertex colours (the material's diffuse)

    int Use(const Material& m);  // index of m, adding it when new
    // An empty mesh with this one's materials, to build a part in and Append.
    Mesh Part() const {
        Mesh part;
        part.materials = materials;
        return part;
    }
    uint32_t AddVertex(V3 p, V3 n, float u = 0, float v = 0);
    void AddFace(uint32_t a, uint32_t b, uint32_t c, int material);

    // Flat-shaded polygon (convex, vertices clockwise seen from its front side).
    void Polygon(const std::vector<V3>& ring, int material);
    void Tri(V3 a, V3 b, V3 c, int material) { Polygon({a, b, c}, material); }
    void Quad(V3 a, V3 b, V3 c, V3 d, int material) { Polygon({a, b, c, d}, material); }

    // Axis-aligned box.
    void Box(V3 lo, V3 hi, int material);
    // Prism: a polygon in the xz plane (any simple polygon, either orientation) extruded from
    // y0 to y1, with flat top, bottom and sides; `top` may differ from `side`.
    void Prism(const std::vector<std::array<float, 2>>& outline, float y0, float y1, int top, int side,
               int bottom = -1);
    // Faceted slab: top face at y1 is the outline shrunk by `inset` toward its centroid, so the
    // rim is a ring of slanted bevels; bottom is flat at y0.
    void BeveledSlab(const std::vector<std::array<float, 2>>& outline, float y0, float y1, float inset, int top,
                     int bevel, int bottom = -1);
    // The same with the top given explicitly (same number of points as the outline).
    void BeveledSlabTo(std::vector<std::array<float, 2>> outline, std::vector<std::array<float, 2>> inner, float y0,
                       float y1, int top, int bevel, int bottom = -1);
    // Rectangular slab with an even bevel of width `inset`.
    void BeveledBox(float x0, float z0, float x1, float z1, float y0, float y1, float inset, int top, int bevel,
                    int bottom = -1);
    // Surface of revolution about the z axis: profile points (radius, z), from back to front.
    // `segments` around; `flat` gives faceted shading, otherwise smooth. Rings of radius 0 close.
    void Lathe(const std::vector<std::array<float, 2>>& profile, int segments, bool flat, int material,
               float squashY = 1.0f, float phase = 0.0f);
    // Ellipsoid centred at c with radii r, smooth.
    void Ellipsoid(V3 c, V3 r, int slices, int stacks, int material);
    // Pyramid from a convex base polygon (clockwise seen from outside, i.e. from the apex side
    // the base is counter-clockwise) to an apex; the base is closed.
    void Pyramid(const std::vector<V3>& base, V3 apex, int material, int baseMaterial = -1);

    // Adds another mesh transformed by m (mirrors flip the winding back).
    void Append(const Mesh& other, const M4& m);
    void Transform(const M4& m);
    void SortByMaterial();

    V3 Min() const;
    V3 Max() const;
};

// Mirror of a mesh in x (left/right), winding kept front-facing.
Mesh MirrorX(const Mesh& m);

struct Frame {
    std::string name;
    M4 matrix = M4::Identity();
    std::optional<Mesh> mesh;
    std::vector<Frame> children;
};

struct MatrixKey {
    uint32_t time = 0;
    M4 matrix;
};

struct Animation {
    std::string frame;
    std::vector<MatrixKey> keys;
};

// One `.x` file: top-level frames and at most one animation set.
struct Model {
    std::vector<Frame> frames;
    std::string animationSetName;
    std::vector<Animation> animations;
};

// A model with a single frame holding one mesh.
Model SingleFrame(const std::string& frameName, Mesh mesh);

}  // namespace assetgen
