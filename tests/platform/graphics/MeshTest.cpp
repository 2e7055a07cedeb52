/*
 * Drives the mesh class against a recording device, so buffers, the attribute table and draw calls
 * can be checked without a GPU. Two helpers build the input: a coloured, textured quad in the y =
 * 0 plane, and a small mesh whose faces have mixed attribute ids. The tests write through lock and
 * unlock pairs, run one mesh operation, then read the buffers back or look at the calls the device
 * recorded. Draw tests have to open a scene first, because the device refuses draws outside one,
 * and some clear the record so that call positions start at zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/graphics/Mesh.h"
#include "platform/graphics/RecordingDevice.h"

namespace gfx {
namespace {

// Matches the layout of format code 0x152: position, normal, diffuse colour, then one pair of
// texture coordinates. Locked vertex memory is copied from and cast to this struct, so the field
// order must stay as the format lays it out.
struct SpriteVertex {
    float x, y, z, nx, ny, nz;
    Color diffuse;
    float u, v;
};
// Six floats, a 4-byte colour and two floats make 24 + 4 + 8 = 36. Padding or an added field would
// shift each vertex after the first in the copies below.
static_assert(sizeof(SpriteVertex) == 36);

// The game's standard quad of width w and depth d in the y = 0 plane, two clockwise faces.
std::shared_ptr<Mesh> MakeQuad(Device* device, float w, float d) {
    std::shared_ptr<Mesh> mesh;
    // EXPECT is used here because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns a mesh.
    EXPECT_EQ(Mesh::CreateFvf(2, 4, kMeshManaged, 0x152, device, &mesh), kOk);
    // The normals start at zero, so a test that later finds unit normals knows that ComputeNormals
    // wrote them. Vertices 0 and 1 lie at x = w, vertices 2 and 3 at x = 0.
    const SpriteVertex v[4] = {{w, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1, 1},
                               {w, 0, d, 0, 0, 0, 0xFFFFFFFF, 1, 0},
                               {0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 1},
                               {0, 0, d, 0, 0, 0, 0xFFFFFFFF, 0, 0}};
    void* data = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(0, &data), kOk);
    std::memcpy(data, v, sizeof v);
    mesh->UnlockVertexBuffer();
    // The winding decides which way the normals point. For face 1 0 2 the edges from its first
    // corner are (0, 0, -d) and (-w, 0, -d), whose cross product is (0, w*d, 0), straight up; face
    // 1 2 3 gives the same.
    const uint16_t indices[6] = {1, 0, 2, 1, 2, 3};
    EXPECT_EQ(mesh->LockIndexBuffer(0, &data), kOk);
    std::memcpy(data, indices, sizeof indices);
    mesh->UnlockIndexBuffer();
    return mesh;
}

// Four faces over eight vertices with attributes 1, 0, 1, 2.
std::shared_ptr<Mesh> MakeMixedMesh(Device* device) {
    std::shared_ptr<Mesh> mesh;
    // Vertex positions are never filled in, since the tests that use this mesh look at indices,
    // attributes and draw ranges only.
    EXPECT_EQ(Mesh::CreateFvf(4, 8, 0, FvfXyz, device, &mesh), kOk);
    const uint16_t indices[12] = {0, 1, 2, 3, 4, 5, 2, 1, 6, 5, 6, 7};
    void* data = nullptr;
    mesh->LockIndexBuffer(0, &data);
    std::memcpy(data, indices, sizeof indices);
    mesh->UnlockIndexBuffer();
    uint32_t* attributes = nullptr;
    EXPECT_EQ(mesh->LockAttributeBuffer(0, &attributes), kOk);
    // One id per face. Id 1 sits on faces 0 and 2 with another id between them, so its faces form
    // two separate runs until the mesh is sorted.
    const uint32_t ids[4] = {1, 0, 1, 2};
    std::memcpy(attributes, ids, sizeof ids);
    mesh->UnlockAttributeBuffer();
    return mesh;
}

TEST(Mesh, CreateMakesEmptyBuffersOfTheFormat) {
    RecordingDevice device;
    std::shared_ptr<Mesh> mesh;
    ASSERT_EQ(Mesh::CreateFvf(2, 6, kMeshManaged, 0x152, &device, &mesh), kOk);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 36u);
    EXPECT_EQ(mesh->GetVertexBuffer()->GetSize(), 6u * 36);
    // Two faces of three 16-bit indices take 2 * 3 * 2 = 12 bytes.
    EXPECT_EQ(mesh->GetIndexBuffer()->GetSize(), 12u);
    EXPECT_EQ(mesh->GetIndexBuffer()->GetFormat(), Format::Index16);
    // A start value other than zero shows that the call really writes the count. With a null table
    // only the number of entries is asked for, and a mesh that was never sorted has none.
    uint32_t entries = 99;
    EXPECT_EQ(mesh->GetAttributeTable(nullptr, &entries), kOk);
    EXPECT_EQ(entries, 0u);

    // Failure codes are negative, so this accepts any failure and not one particular code. A mesh
    // without faces is refused.
    EXPECT_LT(Mesh::CreateFvf(0, 6, 0, 0x152, &device, &mesh), 0);
    EXPECT_LT(Mesh::CreateFvf(1, 70000, 0, 0x152, &device, &mesh), 0);  // too many for 16-bit indices
    EXPECT_EQ(Mesh::CreateFvf(1, 70000, kMesh32Bit, 0x152, &device, &mesh), kOk);
    EXPECT_EQ(mesh->GetIndexBuffer()->GetFormat(), Format::Index32);
}

TEST(Mesh, CreateFailsWithTheDeviceFailure) {
    RecordingDevice device;
    // The second argument is the number of creations that still succeed before the given result is
    // returned. The failure comes halfway through, and the caller must get the device's own code
    // and no half-built mesh.
    device.SetCreateResult(kOutOfMemory, 1);  // the vertex buffer succeeds, the index buffer fails
    std::shared_ptr<Mesh> mesh;
    EXPECT_EQ(Mesh::CreateFvf(2, 6, kMeshManaged, 0x152, &device, &mesh), kOutOfMemory);
    EXPECT_EQ(mesh, nullptr);
}

TEST(Mesh, AttributeSortBuildsTheTableAndReordersFaces) {
    RecordingDevice device;
    auto mesh = MakeMixedMesh(&device);
    ASSERT_EQ(mesh->OptimizeInplace(kMeshOptAttrSort), kOk);

    uint32_t count = 0;
    ASSERT_EQ(mesh->GetAttributeTable(nullptr, &count), kOk);
    ASSERT_EQ(count, 3u);
    AttributeRange table[3];
    ASSERT_EQ(mesh->GetAttributeTable(table, &count), kOk);
    // Fields are id, first face, face count, first vertex, vertex count. The vertex count spans
    // the lowest to the highest index used, not the number of distinct vertices: faces 0 and 2 use
    // only 0, 1, 2 and 6, yet the range is 0 to 6, which is 7.
    const AttributeRange expected[3] = {
        {0, 0, 1, 3, 3},  // face 1 (3 4 5)
        {1, 1, 2, 0, 7},  // faces 0 and 2 (0 1 2, 2 1 6), in their old order
        {2, 3, 1, 5, 3},  // face 3 (5 6 7)
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table[i].attribId, expected[i].attribId) << i;
        EXPECT_EQ(table[i].faceStart, expected[i].faceStart) << i;
        EXPECT_EQ(table[i].faceCount, expected[i].faceCount) << i;
        EXPECT_EQ(table[i].vertexStart, expected[i].vertexStart) << i;
        EXPECT_EQ(table[i].vertexCount, expected[i].vertexCount) << i;
    }
    void* data = nullptr;
    mesh->LockIndexBuffer(LockReadOnly, &data);
    const uint16_t sorted[12] = {3, 4, 5, 0, 1, 2, 2, 1, 6, 5, 6, 7};
    EXPECT_EQ(std::memcmp(data, sorted, sizeof sorted), 0);
    mesh->UnlockIndexBuffer();
    uint32_t* attributes = nullptr;
    mesh->LockAttributeBuffer(0, &attributes);
    // The attribute ids must move together with their faces, turning 1, 0, 1, 2 into 0, 1, 1, 2;
    // otherwise the table and the attribute buffer would disagree.
    EXPECT_EQ(attributes[0], 0u);
    EXPECT_EQ(attributes[1], 1u);
    EXPECT_EQ(attributes[2], 1u);
    EXPECT_EQ(attributes[3], 2u);
    mesh->UnlockAttributeBuffer();
}

TEST(Mesh, DrawSubsetBindsTheMeshAndDrawsItsRange) {
    RecordingDevice device;
    auto mesh = MakeMixedMesh(&device);
    mesh->OptimizeInplace(kMeshOptAttrSort);
    device.BeginScene();
    // Drops what was recorded so far, so that the four calls of DrawSubset sit at positions 0 to
    // 3.
    device.ClearCalls();
    ASSERT_EQ(mesh->DrawSubset(1), kOk);
    const auto& calls = device.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(std::get<call::SetVertexShader>(calls[0]).fvfOrHandle, static_cast<uint32_t>(FvfXyz));
    const auto& stream = std::get<call::SetStreamSource>(calls[1]);
    EXPECT_EQ(stream.buffer, mesh->GetVertexBuffer());
    EXPECT_EQ(stream.stride, 12u);
    EXPECT_EQ(std::get<call::SetIndices>(calls[2]).buffer, mesh->GetIndexBuffer());
    // The values come from the table entry of id 1: first face 1 becomes start index 1 * 3 = 3,
    // two faces become two primitives, and the vertex range 0 with 7 vertices is passed on
    // unchanged.
    const auto& draw = std::get<call::DrawIndexedPrimitive>(calls[3]);
    EXPECT_EQ(draw.minIndex, 0u);
    EXPECT_EQ(draw.numVertices, 7u);
    EXPECT_EQ(draw.startIndex, 3u);
    EXPECT_EQ(draw.primitiveCount, 2u);
    EXPECT_EQ(draw.result, kOk);

    device.ClearCalls();
    EXPECT_EQ(mesh->DrawSubset(7), kOk);  // no such subset: binds, draws nothing
    EXPECT_EQ(device.CountCalls(CallKind::DrawIndexedPrimitive), 0u);
}

// Without a sort there is no table, so the faces of an id have to be found from the attribute
// buffer. Id 1 is on faces 0 and 2, which gives two draws of one face, starting at indices 0 and
// 6.
TEST(Mesh, DrawSubsetWithoutTableDrawsEachRunOfTheId) {
    RecordingDevice device;
    auto mesh = MakeMixedMesh(&device);
    device.BeginScene();
    ASSERT_EQ(mesh->DrawSubset(1), kOk);
    const auto draws = device.FindCalls(CallKind::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 2u);
    const auto& first = std::get<call::DrawIndexedPrimitive>(device.Calls()[draws[0]]);
    const auto& second = std::get<call::DrawIndexedPrimitive>(device.Calls()[draws[1]]);
    EXPECT_EQ(first.startIndex, 0u);
    EXPECT_EQ(first.primitiveCount, 1u);
    EXPECT_EQ(second.startIndex, 6u);
    EXPECT_EQ(second.primitiveCount, 1u);
}

// The first draw may leave run information behind in the mesh. Writing the attribute buffer
// afterwards must make that information stale, or the later draws would use the old faces.
TEST(Mesh, DrawSubsetWithoutTableFollowsAttributesWrittenAfterADraw) {
    RecordingDevice device;
    auto mesh = MakeMixedMesh(&device);
    device.BeginScene();
    ASSERT_EQ(mesh->DrawSubset(1), kOk);  // runs of the first attributes found
    uint32_t* attributes = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), kOk);
    const uint32_t rewritten[4] = {1, 1, 0, 1};
    std::copy(std::begin(rewritten), std::end(rewritten), attributes);
    mesh->UnlockAttributeBuffer();
    struct Case {
        uint32_t attribId;
        std::vector<std::pair<uint32_t, uint32_t>> draws;  // start index, faces
    };
    // With ids 1, 1, 0, 1, subset 1 has a run of two faces at index 0 and one face at index 3 * 3
    // = 9. Subset 0 is face 2 at index 6, and subset 2 no longer exists, so nothing is drawn for
    // it.
    const Case cases[] = {{1, {{0, 2}, {9, 1}}}, {0, {{6, 1}}}, {2, {}}};
    for (const Case& c : cases) {
        device.ClearCalls();
        ASSERT_EQ(mesh->DrawSubset(c.attribId), kOk);
        std::vector<std::pair<uint32_t, uint32_t>> drawn;
        for (size_t i : device.FindCalls(CallKind::DrawIndexedPrimitive)) {
            const auto& draw = std::get<call::DrawIndexedPrimitive>(device.Calls()[i]);
            drawn.emplace_back(draw.startIndex, draw.primitiveCount);
        }
        EXPECT_EQ(drawn, c.draws) << "subset " << c.attribId;
    }
}

TEST(Mesh, ComputedNormalsOfTheStandardQuadPointUp) {
    RecordingDevice device;
    auto mesh = MakeQuad(&device, 3.2f, 3.2f);
    ASSERT_EQ(ComputeNormals(mesh.get(), nullptr), kOk);
    void* data = nullptr;
    mesh->LockVertexBuffer(LockReadOnly, &data);
    const auto* v = static_cast<const SpriteVertex*>(data);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].nx, 0, 1e-6f) << i;
        EXPECT_NEAR(v[i].ny, 1, 1e-6f) << i;
        EXPECT_NEAR(v[i].nz, 0, 1e-6f) << i;
        EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu);
        // Positions and colours must come through untouched: only the normal fields of the vertex
        // may change.
        EXPECT_EQ(v[i].x, i < 2 ? 3.2f : 0.0f);
    }
    mesh->UnlockVertexBuffer();

    // The format has no room for a normal, so the call has to fail and not write past the
    // position.
    std::shared_ptr<Mesh> positionsOnly;
    Mesh::CreateFvf(1, 3, 0, FvfXyz, &device, &positionsOnly);
    EXPECT_LT(ComputeNormals(positionsOnly.get(), nullptr), 0);
}

TEST(Mesh, CloneConvertsTheFormatAndKeepsTopology) {
    RecordingDevice device;
    struct LoadedVertex {  // xyz normal tex1 (0x112), as meshes come from files: no colour
        float x, y, z, nx, ny, nz, u, v;
    };
    const LoadedVertex source[4] = {
        {2, 0, 0, 0, 1, 0, 1, 1}, {2, 0, 1, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 1, 0, 0, 0}};
    std::shared_ptr<Mesh> mesh;
    ASSERT_EQ(Mesh::CreateFvf(2, 4, kMeshSystemMem, 0x112, &device, &mesh), kOk);
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    std::memcpy(data, source, sizeof source);
    mesh->UnlockVertexBuffer();
    const uint16_t quadIndices[6] = {1, 0, 2, 1, 2, 3};
    mesh->LockIndexBuffer(0, &data);
    std::memcpy(data, quadIndices, sizeof quadIndices);
    mesh->UnlockIndexBuffer();
    // Gives the source an attribute table, which the clone is expected to have too. No attributes
    // were written and both faces count as one subset, hence the single entry checked below.
    mesh->OptimizeInplace(kMeshOptAttrSort);

    std::shared_ptr<Mesh> clone;
    ASSERT_EQ(mesh->CloneMeshFvf(kMeshSystemMem, 0x152, &device, &clone), kOk);
    EXPECT_EQ(clone->GetFvf(), 0x152u);
    EXPECT_EQ(clone->GetNumFaces(), 2u);
    EXPECT_EQ(clone->GetNumVertices(), 4u);
    uint32_t entries = 0;
    clone->GetAttributeTable(nullptr, &entries);
    EXPECT_EQ(entries, 1u);

    clone->LockVertexBuffer(LockReadOnly, &data);
    // The clone has format 0x152, so its vertices are read with the 36-byte struct although the
    // source vertices were 32 bytes. Fields must be matched by meaning, since the texture
    // coordinates now sit 4 bytes further on.
    const auto* d = static_cast<const SpriteVertex*>(data);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d[i].x, source[i].x);
        EXPECT_EQ(d[i].z, source[i].z);
        EXPECT_EQ(d[i].ny, 1.0f);
        EXPECT_EQ(d[i].diffuse, 0xFFFFFFFFu);  // a colour the source lacks is opaque white
        EXPECT_EQ(d[i].u, source[i].u);
        EXPECT_EQ(d[i].v, source[i].v);
    }
    clone->UnlockVertexBuffer();

    void* indices = nullptr;
    clone->LockIndexBuffer(LockReadOnly, &indices);
    EXPECT_EQ(std::memcmp(indices, quadIndices, sizeof quadIndices), 0);
    clone->UnlockIndexBuffer();

    // Back to a format without colour and texture: positions survive.
    std::shared_ptr<Mesh> bare;
    ASSERT_EQ(clone->CloneMeshFvf(0, FvfXyz, &device, &bare), kOk);
    EXPECT_EQ(bare->GetNumBytesPerVertex(), 12u);
}

}  // namespace
}  // namespace gfx
