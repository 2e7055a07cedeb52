/*
 * Loads one mesh object into a drawable form: materials first, then a copy in the requested vertex
 * format sorted by attribute, then the index range of each material. The material nodes are
 * created in file order because AssignRanges finds them by position, and only afterwards are the
 * empty ones dropped.
 */
#include "scene/AnimMesh.h"

#include <string>
#include <vector>

#include "platform/graphics/MeshFromX.h"
#include "platform/graphics/TextureLoader.h"
#include "platform/xfile/XFile.h"
#include "text/CopyBounded.h"
#include "text/DataFile.h"

namespace {

constexpr uint32_t kFilterTriangle = 4;
constexpr uint32_t kFilterDither = 0x80000;

// The part of a texture name after its last backslash.
std::string TextureFileName(const std::string& name) {
    // "tex\body.bmp" gives "body.bmp". Only backslashes separate directories here.
    const std::size_t slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The directory stored in the model is dropped and the bare file name is looked up by
// FindDataFile. A failure gives null, not an error.
std::shared_ptr<gfx::Texture> LoadTexture(gfx::Device* device, const std::string& name) {
    gfx::TextureLoadOptions options;
    options.width = gfx::kDefaultSize;
    options.height = gfx::kDefaultSize;
    options.mipLevels = 0;
    options.usage = 0;
    options.format = gfx::Format::Unknown;
    options.pool = gfx::Pool::Managed;
    options.filter = kFilterTriangle | kFilterDither;
    options.mipFilter = kFilterTriangle | kFilterDither;
    options.colorKey = 0;
    char path[kPathBufferSize];
    FindDataFile(path, TextureFileName(name).c_str());
    std::shared_ptr<gfx::Texture> texture;
    if (gfx::Failed(gfx::CreateTextureFromFileEx(device, path, options, &texture))) return nullptr;
    return texture;
}

}  // namespace

void AssignRanges(TRefList<CMaterialNode>& nodes, const gfx::AttributeRange* ranges, uint32_t rangeCount) {
    for (uint32_t i = 0; i < rangeCount; ++i) {
        // The attribute id is the node's position in the list, so no node may be removed before
        // this loop ends. The start is counted in indices and the count in triangles: faces 10 to
        // 13 give start 30, count 4.
        if (CMaterialNode* node = nodes.At(ranges[i].attribId))
            node->SetRange(ranges[i].faceStart * 3, ranges[i].faceCount);
    }
    CRefNode* node = nodes.First();
    while (node != nullptr) {
        // The successor is read first, because the node may be gone after Release.
        CRefNode* following = node->next;
        if (static_cast<CMaterialNode*>(node)->count == 0) node->Release();
        node = following;
    }
}

const char* CAnimMesh::Load(const xfile::DataObject& data, CAnimFrame* meshFrame, uint32_t format,
                            gfx::Device* meshDevice) {
    vertexFormat = format;
    vertexSize = gfx::GetFvfVertexSize(format);
    device = meshDevice;
    frame = meshFrame;
    CopyBounded(name, data.Name().c_str(), sizeof(name));

    gfx::LoadedMesh loaded;
    if (gfx::Failed(gfx::LoadMeshFromXof(data, gfx::kMeshManaged, device, &loaded))) return kErrorMeshUnreadable;

    for (const gfx::ExtendedMaterial& source : loaded.materials) {
        auto* node = new CMaterialNode();
        materials.PushBack(node);
        gfx::Material material = source.material;
        // The surface then reflects ambient light in its diffuse colour.
        material.ambient = material.diffuse;
        node->SetMaterial(&material);
        if (!source.textureFilename.empty()) node->SetTexture(LoadTexture(device, source.textureFilename));
    }

    std::shared_ptr<gfx::Mesh> clone;
    const gfx::Result cloned = loaded.mesh->CloneMeshFvf(0, vertexFormat, device, &clone);
    loaded.mesh.reset();
    if (gfx::Failed(cloned)) return kErrorMeshFvf;
    // Sorting gathers the faces of each attribute into one run, which the ranges read below depend
    // on. Up to here a failure leaves the mesh member unset, and the renderer skips such a mesh.
    if (gfx::Failed(clone->OptimizeInplace(gfx::kMeshOptAttrSort))) return kErrorMeshOptimize;
    mesh = std::move(clone);
    gfx::ComputeNormals(mesh.get(), nullptr);

    uint32_t rangeCount = 0;
    // The first call, with a null table, asks only for the number of ranges; the second fills a
    // vector of that size.
    if (gfx::Failed(mesh->GetAttributeTable(nullptr, &rangeCount))) return kErrorAttributeCount;
    std::vector<gfx::AttributeRange> ranges(rangeCount);
    if (gfx::Failed(mesh->GetAttributeTable(ranges.data(), &rangeCount))) return kErrorAttributeTable;
    AssignRanges(materials, ranges.data(), rangeCount);
    return nullptr;
}
