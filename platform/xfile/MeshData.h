#pragma once

// A Mesh data object turned into an indexed triangle list that a device layer can upload:
// polygons triangulated as fans, vertices split where a face corner's normal differs, one
// attribute id per triangle from the MeshMaterialList, and the materials with their texture
// file names. Nothing here depends on a graphics device.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xfile/XFile.h"

namespace xfile {

struct Float2 {
    float x = 0, y = 0;
    bool operator==(const Float2&) const = default;
};

struct Float3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Float3&) const = default;
};

struct ColorRgba {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ColorRgba&) const = default;
};

struct ColorRgb {
    float r = 0, g = 0, b = 0;
    bool operator==(const ColorRgb&) const = default;
};

// A Material object: face colour, specular power and colour, emissive colour, and the file
// name of its TextureFilename child (empty when it has none), exactly as written in the file.
struct MaterialData {
    std::string name;
    ColorRgba diffuse;
    float power = 0;
    ColorRgb specular;
    ColorRgb emissive;
    std::string textureFilename;
};

constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;

struct MeshData {
    std::string name;
    std::vector<Float3> positions;
    std::vector<Float3> normals;       // empty, or one per vertex
    std::vector<Float2> texCoords;     // empty, or one per vertex
    std::vector<ColorRgba> colors;     // empty, or one per vertex (white where the file gives none)
    std::vector<uint32_t> indices;     // three per triangle
    std::vector<uint32_t> attributes;  // one material index per triangle
    std::vector<MaterialData> materials;
    // For every vertex, the vertex of the file it was made from (splits share their origin).
    std::vector<uint32_t> sourceVertex;

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t TriangleCount() const { return attributes.size(); }
};

// Converts a Mesh data object. False, with the reason and the object's offset, when the data
// are inconsistent: an index past its array, face counts that disagree, a material index past
// the material list, or skin weights that name vertices the mesh does not have.
bool ConvertMesh(const DataObject& mesh, MeshData* out, Error* error);

// Reads a Material data object (or the target of a reference to one).
bool ReadMaterial(const DataObject& material, MaterialData* out, Error* error);

// Three neighbours per triangle, in edge order (v0-v1, v1-v2, v2-v0); kNoNeighbour where an
// edge has no triangle on its other side. Split vertices count as the vertex they came from.
std::vector<uint32_t> ComputeAdjacency(const MeshData& mesh);

// The 16 floats of a FrameTransformMatrix object, row by row (row-vector convention:
// the translation is elements 12, 13, 14).
bool ReadFrameTransform(const DataObject& object, std::array<float, 16>* matrix, Error* error);

}  // namespace xfile
