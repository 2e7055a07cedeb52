#pragma once

// Indexed triangle mesh of the utility library: one vertex buffer in a flexible vertex format,
// an index buffer, a per-face attribute buffer and, after an attribute sort, an attribute table
// of subsets. Drawn subset by subset through the device.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Device.h"

namespace gfx {

struct AttributeRange {
    uint32_t attribId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
};

// Mesh creation options.
constexpr uint32_t kMesh32Bit = 0x001;
constexpr uint32_t kMeshSystemMem = 0x110;
constexpr uint32_t kMeshManaged = 0x220;
// OptimizeInplace flag: sort faces by attribute and build the attribute table.
constexpr uint32_t kMeshOptAttrSort = 0x2000000;

// Bytes per vertex of a flexible vertex format.
uint32_t GetFvfVertexSize(uint32_t fvf);

class Mesh {
public:
    // Creates an empty mesh (all indices and attributes zero).
    static Result CreateFvf(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf, Device* device,
                            std::shared_ptr<Mesh>* mesh);

    uint32_t GetNumFaces() const { return numFaces_; }
    uint32_t GetNumVertices() const { return numVertices_; }
    uint32_t GetFvf() const { return fvf_; }
    uint32_t GetOptions() const { return options_; }
    uint32_t GetNumBytesPerVertex() const { return vertexSize_; }
    Device* GetDevice() const { return device_; }
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer_.get(); }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer_.get(); }

    Result LockVertexBuffer(uint32_t flags, void** data);
    Result UnlockVertexBuffer();
    Result LockIndexBuffer(uint32_t flags, void** data);
    Result UnlockIndexBuffer();
    Result LockAttributeBuffer(uint32_t flags, uint32_t** data);
    Result UnlockAttributeBuffer();

    // With table null, *size receives the number of entries.
    Result GetAttributeTable(AttributeRange* table, uint32_t* size) const;
    Result DrawSubset(uint32_t attribId);
    Result CloneMeshFvf(uint32_t options, uint32_t fvf, Device* device, std::shared_ptr<Mesh>* clone) const;
    Result OptimizeInplace(uint32_t flags);

private:
    // A run of consecutive faces carrying one attribute id.
    struct FaceRun {
        uint32_t attribId = 0;
        uint32_t faceStart = 0;
        uint32_t faceCount = 0;
    };

    Mesh() = default;
    // The runs of faces by attribute id (then by first face), found again as soon as the
    // attributes change (so that drawing allocates nothing); used while there is no attribute table.
    const std::vector<FaceRun>& FaceRuns();

    Device* device_ = nullptr;
    uint32_t numFaces_ = 0;
    uint32_t numVertices_ = 0;
    uint32_t options_ = 0;
    uint32_t fvf_ = 0;
    uint32_t vertexSize_ = 0;
    std::shared_ptr<VertexBuffer> vertexBuffer_;
    std::shared_ptr<IndexBuffer> indexBuffer_;
    std::vector<uint32_t> attributes_;
    std::vector<AttributeRange> attributeTable_;
    std::vector<FaceRun> faceRuns_;
    bool faceRunsValid_ = false;
};

// Recomputes vertex normals as the normalised sum of the face normals around each vertex.
// Fails when the format has no normal. Adjacency may be null.
Result ComputeNormals(Mesh* mesh, const uint32_t* adjacency);

}  // namespace gfx
