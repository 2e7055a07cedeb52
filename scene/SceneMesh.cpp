/*
 * Loads a mesh with its materials and textures, and draws it subset by subset from a device copy.
 * The system copy is the lasting source: ReleaseVolatile drops the device copy and RestoreVolatile
 * clones a new one, while materials and textures stay as loaded. Create fills only the system
 * copy, so on a new object Render fails until RestoreVolatile has run; CreateFromData sets the
 * device copy itself. Destroy empties everything but the name and the useMaterials flag.
 */
#include "scene/SceneMesh.h"

#include "platform/graphics/MeshFromX.h"
#include "platform/graphics/TextureLoader.h"
#include "text/CopyBounded.h"
#include "text/DataFile.h"

namespace {

constexpr uint32_t kSystemMemOptions = gfx::kMeshSystemMem;  // 0x110
constexpr gfx::Color kBlackKey = 0xFF000000u;

}  // namespace

gfx::TextureLoadOptions KeyedTextureOptions(uint32_t mipLevels, gfx::Format format) {
    gfx::TextureLoadOptions options;
    options.mipLevels = mipLevels;
    options.usage = 0;
    options.format = format;
    options.pool = gfx::Pool::Managed;
    options.filter = gfx::kFilterNone;
    options.mipFilter = gfx::kFilterNone;
    options.colorKey = kBlackKey;
    return options;
}

void SetMeshDrawStates(gfx::Device* device) {
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    // With these factors a source alpha of 0.25 gives a quarter of the new color plus three
    // quarters of the color already there.
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::BlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::BlendInvSrcAlpha);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TaTexture);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg2, gfx::TaDiffuse);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::TopModulate);
}

CSceneMesh::CSceneMesh(const char* meshName) { CopyBounded(name, meshName ? meshName : "", sizeof(name)); }

CSceneMesh::~CSceneMesh() { Destroy(); }

gfx::Result CSceneMesh::Create(gfx::Device* device, const char* fileName) {
    char path[kPathBufferSize];
    FindDataFile(path, fileName);
    gfx::LoadedMesh loaded;
    gfx::Result hr = gfx::LoadMeshFromX(path, kSystemMemOptions, device, &loaded);
    if (gfx::Failed(hr)) return hr;
    // Sorting by attribute puts the faces of each subset together, which suits the DrawSubset
    // calls of Render. The result moves into systemMesh only after this step, so a failed load
    // leaves the members as they were.
    hr = loaded.mesh->OptimizeInplace(gfx::kMeshOptAttrSort);
    if (gfx::Failed(hr)) return hr;
    systemMesh = std::move(loaded.mesh);
    SetUpMaterials(device, loaded.materials);
    return gfx::kOk;
}

gfx::Result CSceneMesh::CreateFromData(gfx::Device* device, const xfile::DataObject& meshObject) {
    gfx::LoadedMesh loaded;
    gfx::Result hr = gfx::LoadMeshFromXof(meshObject, kSystemMemOptions, device, &loaded);
    if (gfx::Failed(hr)) return hr;
    deviceMesh = loaded.mesh;
    // A system copy lets RestoreVolatile rebuild the mesh after a device reset.
    std::shared_ptr<gfx::Mesh> copy;
    // Success does not depend on this clone: without it the mesh still draws, and on a new object
    // RestoreVolatile then returns kFail.
    if (gfx::Succeeded(deviceMesh->CloneMeshFvf(kSystemMemOptions, deviceMesh->GetFvf(), device, &copy)))
        systemMesh = std::move(copy);
    SetUpMaterials(device, loaded.materials);
    return gfx::kOk;
}

void CSceneMesh::SetUpMaterials(gfx::Device* device, const std::vector<gfx::ExtendedMaterial>& loaded) {
    materialCount = static_cast<uint32_t>(loaded.size());
    // materialCount bounds both loops of Render, so a mesh without materials draws nothing.
    if (materialCount == 0) return;
    materials.assign(materialCount, gfx::Material{});
    textures.assign(materialCount, nullptr);
    for (uint32_t i = 0; i < materialCount; ++i) {
        materials[i] = loaded[i].material;
        materials[i].ambient = materials[i].diffuse;
        // A subset without a file name, or whose texture fails to load, keeps its null slot, and
        // loading goes on with the next one.
        if (loaded[i].textureFilename.empty()) continue;
        char path[kPathBufferSize];
        FindDataFile(path, loaded[i].textureFilename.c_str());
        const gfx::TextureLoadOptions options = KeyedTextureOptions(0, gfx::Format::A8R3G3B2);
        std::shared_ptr<gfx::Texture> texture;
        if (gfx::Succeeded(gfx::CreateTextureFromFileEx(device, path, options, &texture)))
            textures[i] = std::move(texture);
    }
}

gfx::Result CSceneMesh::SetVertexFormat(gfx::Device* device, uint32_t fvf) {
    // Both clones are made before either member changes, so a failed clone leaves the old pair in
    // place. A mesh that is null stays null, as its clone is never filled.
    std::shared_ptr<gfx::Mesh> systemClone;
    std::shared_ptr<gfx::Mesh> deviceClone;
    if (systemMesh && gfx::Failed(systemMesh->CloneMeshFvf(kSystemMemOptions, fvf, device, &systemClone)))
        return gfx::kFail;
    if (deviceMesh && gfx::Failed(deviceMesh->CloneMeshFvf(0, fvf, device, &deviceClone))) return gfx::kFail;
    systemMesh = std::move(systemClone);
    deviceMesh = std::move(deviceClone);
    // Normals are computed on both copies, because RestoreVolatile later clones the system copy
    // with its vertex data.
    if (systemMesh) gfx::ComputeNormals(systemMesh.get(), nullptr);
    if (deviceMesh) gfx::ComputeNormals(deviceMesh.get(), nullptr);
    return gfx::kOk;
}

gfx::Result CSceneMesh::RestoreVolatile(gfx::Device* device) {
    if (!systemMesh) return gfx::kFail;
    std::shared_ptr<gfx::Mesh> clone;
    if (gfx::Failed(systemMesh->CloneMeshFvf(0, systemMesh->GetFvf(), device, &clone))) return gfx::kFail;
    deviceMesh = std::move(clone);
    return gfx::kOk;
}

gfx::Result CSceneMesh::ReleaseVolatile() {
    deviceMesh.reset();
    return gfx::kOk;
}

gfx::Result CSceneMesh::Destroy() {
    ReleaseVolatile();
    textures.clear();
    materials.clear();
    systemMesh.reset();
    materialCount = 0;
    return gfx::kOk;
}

gfx::Result CSceneMesh::Render(gfx::Device* device, bool drawOpaque, bool drawTranslucent) {
    if (!deviceMesh) return gfx::kFail;
    // Opaque subsets go first so that translucent ones blend over them. A diffuse alpha of 1.0 is
    // drawn here and skipped below; 0.5 is skipped here and drawn below. With useMaterials 0 this
    // pass draws each subset with the material and texture already set on the device, and the
    // second pass is left out.
    if (drawOpaque) {
        for (uint32_t i = 0; i < materialCount; ++i) {
            SetMeshDrawStates(device);
            if (useMaterials) {
                if (materials[i].diffuse.a < 1.0f) continue;
                device->SetMaterial(materials[i]);
                device->SetTexture(0, textures[i].get());
            }
            deviceMesh->DrawSubset(i);
        }
    }
    if (drawTranslucent && useMaterials) {
        for (uint32_t i = 0; i < materialCount; ++i) {
            if (materials[i].diffuse.a == 1.0f) continue;
            SetMeshDrawStates(device);
            device->SetMaterial(materials[i]);
            device->SetTexture(0, textures[i].get());
            deviceMesh->DrawSubset(i);
        }
    }
    return gfx::kOk;
}
