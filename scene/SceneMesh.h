#pragma once

// A mesh of a model: its device mesh, one material and texture per subset, drawn in an opaque
// and a translucent pass chosen by each material's diffuse alpha.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Device.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/TextureLoader.h"

namespace xfile {
class DataObject;
}

namespace gfx {
struct ExtendedMaterial;
}

constexpr size_t kSceneNameSize = 512;

// The load options of the game's own textures: managed, no filtering on load, opaque black keyed
// out; `mipLevels` 0 is a full chain.
gfx::TextureLoadOptions KeyedTextureOptions(uint32_t mipLevels, gfx::Format format);

class CSceneMesh {
public:
    explicit CSceneMesh(const char* meshName);
    virtual ~CSceneMesh();
    CSceneMesh(const CSceneMesh&) = delete;
    CSceneMesh& operator=(const CSceneMesh&) = delete;

    // Loads every mesh of the file, sorted by attribute, into systemMesh; RestoreVolatile makes
    // the device copy.
    gfx::Result Create(gfx::Device* device, const char* fileName);
    // Loads a Mesh object of a parsed file; drawable at once.
    gfx::Result CreateFromData(gfx::Device* device, const xfile::DataObject& meshObject);
    gfx::Result SetVertexFormat(gfx::Device* device, uint32_t fvf);
    gfx::Result RestoreVolatile(gfx::Device* device);
    gfx::Result ReleaseVolatile();
    gfx::Result Destroy();
    gfx::Result Render(gfx::Device* device, bool drawOpaque, bool drawTranslucent);

    char name[kSceneNameSize] = {};
    std::shared_ptr<gfx::Mesh> systemMesh;
    std::shared_ptr<gfx::Mesh> deviceMesh;
    uint32_t materialCount = 0;
    std::vector<gfx::Material> materials;
    std::vector<std::shared_ptr<gfx::Texture>> textures;
    int32_t useMaterials = 1;

private:
    void SetUpMaterials(gfx::Device* device, const std::vector<gfx::ExtendedMaterial>& loaded);
};

// The six states of every textured mesh draw: alpha blending with SRCALPHA / INVSRCALPHA and
// stage 0 = texture x diffuse.
void SetMeshDrawStates(gfx::Device* device);
