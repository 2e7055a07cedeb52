/*
 * Loads three key meshes of one shape and draws them together through a vertex shader.
 * LoadMorphMesh reads the files, checks that their sizes agree, makes one material node per
 * material of the first mesh and copies the vertices and indices into device buffers.
 * DrawKeyMeshes then binds the three vertex buffers as parallel streams and passes the weights as
 * a shader constant. The buffer members are filled only after every copy has succeeded, and
 * drawing takes their presence as the sign that there is something to draw.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/MathUtil.h"
#include "scene/AnimatedEntity.h"
#include "scene/SceneMesh.h"
#include "scene/VertexShaderSource.h"

namespace {

constexpr std::size_t kKeyNameSize = 80;  // room for 79 characters

// Stream k carries key mesh k + 1: its position in v0..v2 and the four bytes after the
// position as a colour in v3..v5.
constexpr uint32_t kMorphDeclaration[] = {
    gfx::VsdStream(0),   gfx::VsdRegFloat3(0), gfx::VsdRegColor(3),  gfx::VsdStream(1),   gfx::VsdRegFloat3(1),
    gfx::VsdRegColor(4), gfx::VsdStream(2),    gfx::VsdRegFloat3(2), gfx::VsdRegColor(5), gfx::kVsdEnd,
};

// Owns the loaded meshes for the length of LoadMorphMesh, so every early return releases them.
struct KeyMeshes {
    std::unique_ptr<CSceneMesh> mesh[3];
};

// Locks both buffers whole, hands their bytes to `copy(src, dst)` and unlocks them again;
// false when either cannot be locked.
template <class From, class To, class Copy>
bool CopyLocked(From& from, To& to, Copy copy) {
    void* src = nullptr;
    void* dst = nullptr;
    if (gfx::Failed(from.Lock(0, 0, &src, 0))) return false;
    if (gfx::Failed(to.Lock(0, 0, &dst, 0))) {
        // The source is already locked at this point and must not stay so when the second lock
        // fails.
        from.Unlock();
        return false;
    }
    copy(static_cast<const void*>(src), dst);
    to.Unlock();
    from.Unlock();
    return true;
}

// Copies `bytes` from one locked buffer to the other.
template <class From, class To>
bool CopyBuffer(From& from, To& to, std::size_t bytes) {
    return CopyLocked(from, to, [bytes](const void* src, void* dst) { std::memcpy(dst, src, bytes); });
}

// The triangles of key mesh 1 as 16-bit indices (a 32-bit index buffer is narrowed).
bool CopyIndices(gfx::IndexBuffer& from, gfx::IndexBuffer& to, uint32_t faces) {
    const std::size_t count = static_cast<std::size_t>(faces) * 3;
    // Two bytes per index: 12 faces make 36 indices and 72 bytes.
    if (from.GetFormat() == gfx::Format::Index16) return CopyBuffer(from, to, count * 2);
    return CopyLocked(from, to, [count](const void* src, void* dst) {
        const auto* wide = static_cast<const uint32_t*>(src);
        auto* narrow = static_cast<uint16_t*>(dst);
        // The cast keeps every valid index intact, because LoadMorphMesh refuses meshes of more
        // than 65536 vertices and the highest index is then 65535.
        for (std::size_t i = 0; i < count; ++i) narrow[i] = static_cast<uint16_t>(wide[i]);
    });
}

}  // namespace

// Returns kFail if a mesh, a size check, the attribute table or a buffer fails. The prefix is
// completed with a number and extension: "ship" loads "ship01.x", "ship02.x" and "ship03.x".
gfx::Result CAnimatedEntity::LoadMorphMesh(uint32_t vertexFormat, gfx::Device* loadDevice,
                                           const gfx::SurfaceDesc& description, const char* prefix) {
    KeyMeshes keys;
    static const char* const kSuffixes[3] = {"01.x", "02.x", "03.x"};
    for (int k = 0; k < 3; ++k) {
        char fileName[kKeyNameSize];
        // A longer name is cut at 79 characters. The suffix takes four, so a prefix may have up to
        // 75 before the suffix is lost.
        std::snprintf(fileName, sizeof fileName, "%s%s", prefix != nullptr ? prefix : "", kSuffixes[k]);
        keys.mesh[k] = std::make_unique<CSceneMesh>("CD3DFile_Mesh");
        if (gfx::Failed(keys.mesh[k]->Create(loadDevice, fileName))) return gfx::kFail;
    }
    // Done before any mesh pointer, count or buffer size is read, so that the checks below see the
    // meshes as this step leaves them.
    for (auto& key : keys.mesh) key->SetVertexFormat(loadDevice, vertexFormat);

    // The buffers are copied with the first key mesh's counts: every key mesh must hold that
    // many vertices of 28 bytes and the first that many triangles, or nothing is built.
    gfx::Mesh* first = keys.mesh[0]->systemMesh.get();
    if (first == nullptr || first->GetIndexBuffer() == nullptr) return gfx::kFail;
    const uint32_t vertexCount = first->GetNumVertices();
    const uint32_t faceCount = first->GetNumFaces();
    // With 500 vertices this is 500 * 28 = 14000 bytes, the amount later copied from each key mesh
    // without a further check.
    const std::size_t vertexBytes = static_cast<std::size_t>(vertexCount) * kKeyVertexSize;
    for (auto& key : keys.mesh) {
        const gfx::Mesh* m = key->systemMesh.get();
        if (m == nullptr || m->GetNumVertices() != vertexCount || m->GetVertexBuffer() == nullptr ||
            m->GetVertexBuffer()->GetSize() < vertexBytes)
            return gfx::kFail;
    }
    const bool wideIndices = first->GetIndexBuffer()->GetFormat() == gfx::Format::Index32;
    // 65536 vertices are still accepted, as their indices end at 65535. The size test protects the
    // copy, which reads three indices per face: 100 faces need 600 bytes in 16-bit form and 1200
    // in 32-bit form.
    if (vertexCount > 0x10000 ||
        first->GetIndexBuffer()->GetSize() < static_cast<std::size_t>(faceCount) * 3 * (wideIndices ? 4 : 2))
        return gfx::kFail;

    for (uint32_t i = 0; i < keys.mesh[0]->materialCount; ++i) {
        auto* node = new CMaterialNode();
        morphMaterials.PushBack(node);
        // A copy is changed, so the key mesh's own material keeps its ambient colour.
        gfx::Material material = keys.mesh[0]->materials[i];
        material.ambient = material.diffuse;
        node->SetMaterial(&material);
    }

    uint32_t rangeCount = 0;
    // Asked twice: without a table the call only gives the number of ranges, which sizes the
    // vector that the second call fills.
    if (gfx::Failed(first->GetAttributeTable(nullptr, &rangeCount))) return gfx::kFail;
    std::vector<gfx::AttributeRange> ranges(rangeCount);
    if (gfx::Failed(first->GetAttributeTable(ranges.data(), &rangeCount))) return gfx::kFail;
    // Gives the nodes the start and count that DrawKeyMeshes draws from, so the nodes must exist
    // by now.
    AssignRanges(morphMaterials, ranges.data(), rangeCount);

    morphVertexCount = vertexCount;
    morphFaceCount = faceCount;

    std::shared_ptr<gfx::VertexBuffer> vertexBuffers[3];
    std::shared_ptr<gfx::IndexBuffer> indexBuffer;
    for (auto& buffer : vertexBuffers) {
        // Write-only suits these buffers because the copies below only write to them; all reading
        // is done from the key meshes.
        if (gfx::Failed(loadDevice->CreateVertexBuffer(static_cast<uint32_t>(vertexBytes), gfx::UsageWriteOnly, 0,
                                                       gfx::Pool::Managed, &buffer)))
            return gfx::kFail;
    }
    // Six bytes per face: three 16-bit indices, whatever the width of the source.
    if (gfx::Failed(loadDevice->CreateIndexBuffer(faceCount * 6, gfx::UsageWriteOnly, gfx::Format::Index16,
                                                  gfx::Pool::Managed, &indexBuffer)))
        return gfx::kFail;
    for (int k = 0; k < 3; ++k) {
        if (!CopyBuffer(*keys.mesh[k]->systemMesh->GetVertexBuffer(), *vertexBuffers[k], vertexBytes))
            return gfx::kFail;
    }
    if (!CopyIndices(*first->GetIndexBuffer(), *indexBuffer, faceCount)) return gfx::kFail;
    // The members take the buffers over only now. On any earlier return the local pointers release
    // them and the members stay as they were.
    for (int k = 0; k < 3; ++k) morphVertexBuffers[k] = std::move(vertexBuffers[k]);
    morphIndexBuffer = std::move(indexBuffer);

    // Same as the play camera.
    const gfx::Vector3 eye{0, 30.0f, -6.5f};
    const gfx::Vector3 at{0, 0, -1.5f};
    const gfx::Vector3 up{0, 0.8f, 0.2f};
    gfx::MatrixLookAtLH(&morphView, &eye, &at, &up);
    // Both sides are converted first, as integer division would turn 640 by 480 into 1 instead of
    // 1.333. The height must not be zero.
    const float aspect = static_cast<float>(description.width) / static_cast<float>(description.height);
    gfx::MatrixPerspectiveFovLH(&morphProjection, 0.7853982f, aspect, 1.0f, 100.0f);

    uint32_t shader = 0;
    // A shader that cannot be assembled does not fail the load; morphShader then keeps its earlier
    // value.
    if (gfx::Succeeded(AssembleVertexShader(loadDevice, ".\\data\\Helixmere.vsh", kMorphDeclaration, &shader)))
        morphShader = shader;
    return gfx::kOk;
}

// Makes one draw call per material node, all from the same buffers, and returns the sum of the
// nodes' triangle counts.
int32_t CAnimatedEntity::DrawKeyMeshes(gfx::Device* renderDevice) {
    // Without buffers (a set that failed to load) there is nothing to draw from.
    if (renderDevice == nullptr || !morphIndexBuffer || !morphVertexBuffers[0]) return 0;
    static constexpr float kZero[4] = {0, 0, 0, 0};
    static constexpr float kConstants[4] = {1.0f, 0.5f, 0.2f, 0.05f};
    int32_t triangles = 0;
    for (CMaterialNode* node : morphMaterials) {
        renderDevice->SetMaterial(node->material);
        renderDevice->SetVertexShader(morphShader);
        // The stream numbers must match kMorphDeclaration, where stream k supplies the position
        // and colour of one key mesh.
        for (uint32_t k = 0; k < 3; ++k) renderDevice->SetStreamSource(k, morphVertexBuffers[k].get(), kKeyVertexSize);
        gfx::Matrix m;
        GetWorldMatrix(&m);
        // The order is world, view, projection, as row vectors need. The result is transposed for
        // the shader, whose four-component dot products each take one column of the matrix.
        gfx::MatrixMultiply(&m, &m, &morphView);
        gfx::MatrixMultiply(&m, &m, &morphProjection);
        gfx::Matrix transposed;
        gfx::MatrixTranspose(&transposed, &m);
        // The register numbers are a contract with the shader source: 0 and 1 hold fixed values, 2
        // the weights, 4 to 7 the matrix and 21 the diffuse colour. Each register is four floats
        // wide.
        renderDevice->SetVertexShaderConstant(0, kZero, 1);
        renderDevice->SetVertexShaderConstant(1, kConstants, 1);
        renderDevice->SetVertexShaderConstant(2, morphWeights, 1);
        renderDevice->SetVertexShaderConstant(4, &transposed.m[0][0], 4);
        renderDevice->SetVertexShaderConstant(21, &node->material.diffuse, 1);
        renderDevice->SetIndices(morphIndexBuffer.get(), 0);
        renderDevice->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, morphVertexCount, node->start,
                                           node->count);
        triangles += static_cast<int32_t>(node->count);
    }
    return triangles;
}
