#pragma once

// A mesh of an animated model: converted to the model's vertex format, sorted by attribute,
// with one material node per material range that holds triangles. It is placed by the
// combined matrix of its frame.

#include <cstdint>
#include <memory>

#include "platform/graphics/Device.h"
#include "platform/graphics/Mesh.h"
#include "scene/AnimFrame.h"
#include "scene/MaterialNode.h"
#include "scene/RefList.h"

namespace xfile {
class DataObject;
}

// Error texts of the model loaders.
inline constexpr const char kErrorMeshUnreadable[] = "ファイルが読めませんでした";
inline constexpr const char kErrorMeshFvf[] = "メッシュのFVF変更に失敗";
inline constexpr const char kErrorMeshOptimize[] = "メッシュの最適化に失敗";
inline constexpr const char kErrorAttributeCount[] = "アトリビュートテーブル数の取得に失敗";
inline constexpr const char kErrorAttributeTable[] = "アトリビュートテーブルの取得に失敗";

class CAnimMesh : public CRefNode {
public:
    CAnimMesh() = default;

    // Reads the Mesh object; returns an error text, or null. A texture that cannot be loaded
    // leaves its material without texture.
    virtual const char* Load(const xfile::DataObject& data, CAnimFrame* meshFrame, uint32_t format,
                             gfx::Device* meshDevice);

    gfx::Device* device = nullptr;
    CAnimFrame* frame = nullptr;  // not counted
    char name[kAnimNameSize] = {};
    TRefList<CMaterialNode> materials;
    uint32_t vertexFormat = 0;
    uint32_t vertexSize = 0;
    std::shared_ptr<gfx::Mesh> mesh;
};

// Gives every range of the table to the node at its attribute id (ranges without a node are
// passed over), then releases the nodes that hold no triangles.
void AssignRanges(TRefList<CMaterialNode>& nodes, const gfx::AttributeRange* ranges, uint32_t rangeCount);
