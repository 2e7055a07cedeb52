#pragma once

// Meshes from .x files: the utility library's loaders. LoadMeshFromX reads a whole file and
// merges every Mesh object of it (placed by the matrices of the frames around it) into one
// mesh; LoadMeshFromXof converts one Mesh data object of a parsed file. Both give the mesh with
// one attribute id per face, its materials with the texture file names they give, and the
// face adjacency (three entries per face: the neighbour across each edge, or 0xFFFFFFFF).
// Both go through the process's document cache (xfile::DocumentCache): a file is parsed and a
// Mesh object of a cached file converted once per process; every call still builds a device
// mesh of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Device.h"
#include "platform/graphics/Mesh.h"

namespace xfile {
class DataObject;
struct Error;
}  // namespace xfile

namespace gfx {

// A material of a loaded mesh; textureFilename is empty when the material names no texture.
struct ExtendedMaterial {
    Material material;
    std::string textureFilename;
};

struct LoadedMesh {
    std::shared_ptr<Mesh> mesh;
    std::vector<uint32_t> adjacency;
    std::vector<ExtendedMaterial> materials;
};

constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;

// Fails (kFail) when the file cannot be read or parsed or holds no mesh; `error` (may be null)
// then says why.
Result LoadMeshFromX(const std::string& path, uint32_t options, Device* device, LoadedMesh* out,
                     xfile::Error* error = nullptr);
Result LoadMeshFromXof(const xfile::DataObject& meshObject, uint32_t options, Device* device, LoadedMesh* out,
                       xfile::Error* error = nullptr);

}  // namespace gfx
