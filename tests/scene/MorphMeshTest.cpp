// Key-mesh sets: loading the three key meshes into buffers with their material ranges, the
// fixed camera and the shader, and drawing them with the shader constants.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "platform/graphics/MathUtil.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/window/MessageBox.h"
#include "scene/AnimatedEntity.h"
#include "scene/SceneMesh.h"

namespace {

using namespace animtest;

// The size sets the expected aspect ratio: 480 / 360 is the value the load test passes to the
// projection it compares with.
const gfx::SurfaceDesc kBackBuffer{gfx::Format::X8R8G8B8, 480, 360};

// Copies the bytes out while the buffer is locked, because the pointer from Lock is no longer
// valid after Unlock. Offset 0 with size 0 locks the whole buffer.
std::vector<uint8_t> BufferBytes(gfx::VertexBuffer& buffer) {
    void* data = nullptr;
    EXPECT_EQ(buffer.Lock(0, 0, &data, gfx::LockReadOnly), gfx::kOk);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + buffer.GetSize());
    buffer.Unlock();
    return bytes;
}

// A key mesh loaded the way the set loads it, to compare with.
std::unique_ptr<CSceneMesh> KeyMesh(gfx::Device* device, const std::string& fileName) {
    // The conversion to kAnimatedModelFvf has to come before the vertices are compared: it brings
    // the mesh to the vertex layout the set was loaded with, and byte-for-byte comparison means
    // nothing across two layouts.
    auto mesh = std::make_unique<CSceneMesh>("key");
    EXPECT_EQ(mesh->Create(device, fileName.c_str()), gfx::kOk) << fileName;
    mesh->SetVertexFormat(device, kAnimatedModelFvf);
    return mesh;
}

// The up vector is neither unit length nor at right angles to the line of sight. That is fine,
// since the look-at function builds its own orthonormal axes from it. Test and loader must use the
// same three vectors, because the result is compared exactly.
gfx::Matrix PlayView() {
    const gfx::Vector3 eye{0, 30.0f, -6.5f};
    const gfx::Vector3 at{0, 0, -1.5f};
    const gfx::Vector3 up{0, 0.8f, 0.2f};
    gfx::Matrix view;
    return *gfx::MatrixLookAtLH(&view, &eye, &at, &up);
}

TEST(MorphMeshLoad, GeneratedKeyMeshSetsFillTheBuffers) {
    // The prefix already ends in an underscore; the set appends a two-digit number and the
    // extension, so the first one reads .\data\E118_01.x to .\data\E118_03.x.
    for (const char* prefix : {".\\data\\E118_", ".\\data\\E119_", ".\\data\\E200_"}) {
        SCOPED_TRACE(prefix);
        gfx::RecordingDevice device;
        CAnimatedEntity entity;
        ASSERT_EQ(entity.LoadMorphMesh(kAnimatedModelFvf, &device, kBackBuffer, prefix), gfx::kOk);

        std::unique_ptr<CSceneMesh> keys[3];
        for (int k = 0; k < 3; ++k)
            keys[k] = KeyMesh(&device, std::string(prefix) + "0" + std::to_string(k + 1) + ".x");
        // The first key supplies the counts, the attribute ranges and the materials for the whole
        // set. The other keys add only vertex data.
        gfx::Mesh& first = *keys[0]->systemMesh;
        EXPECT_EQ(entity.morphVertexCount, first.GetNumVertices());
        EXPECT_EQ(entity.morphFaceCount, first.GetNumFaces());
        for (int k = 0; k < 3; ++k) {
            ASSERT_NE(entity.morphVertexBuffers[k], nullptr);
            // A vertex takes 28 bytes, the same stride the drawing test looks for in its stream
            // calls. The buffer must hold exactly the vertices, with no spare room.
            EXPECT_EQ(entity.morphVertexBuffers[k]->GetSize(), entity.morphVertexCount * 28);
            std::vector<uint8_t> expected = BufferBytes(*keys[k]->systemMesh->GetVertexBuffer());
            // Vectors of unequal length never compare equal, so the mesh's bytes are brought to
            // exactly the vertex count times 28 before the comparison.
            expected.resize(entity.morphVertexCount * 28);
            EXPECT_EQ(BufferBytes(*entity.morphVertexBuffers[k]), expected) << "key " << k + 1;
        }
        // Guards the comparison above: if keys 1 and 3 held the same vertices, a loader that put
        // one file into both buffers would still pass.
        EXPECT_NE(BufferBytes(*entity.morphVertexBuffers[0]), BufferBytes(*entity.morphVertexBuffers[2]));
        ASSERT_NE(entity.morphIndexBuffer, nullptr);
        // Three 16-bit indices per face make 6 bytes.
        EXPECT_EQ(entity.morphIndexBuffer->GetSize(), entity.morphFaceCount * 6);
        EXPECT_EQ(entity.morphIndexBuffer->GetFormat(), gfx::Format::Index16);

        // One node per range that holds triangles, in attribute order.
        uint32_t rangeCount = 0;
        // The first call, with a null table, only fetches the number of ranges; the second fills
        // the vector sized from it.
        first.GetAttributeTable(nullptr, &rangeCount);
        std::vector<gfx::AttributeRange> ranges(rangeCount);
        first.GetAttributeTable(ranges.data(), &rangeCount);
        std::vector<gfx::AttributeRange> used;
        for (const auto& r : ranges)
            if (r.faceCount > 0) used.push_back(r);
        // Must stop the test on a mismatch, because the loop below fetches one node for each entry
        // of used.
        ASSERT_EQ(entity.morphMaterials.count, used.size());
        for (size_t i = 0; i < used.size(); ++i) {
            const CMaterialNode* node = entity.morphMaterials.At(static_cast<uint32_t>(i));
            // A node's start counts indices while the range counts faces, hence the factor 3: a
            // range beginning at face 2 starts at index 6. The node's count stays in faces.
            EXPECT_EQ(node->start, used[i].faceStart * 3);
            EXPECT_EQ(node->count, used[i].faceCount);
            // The material is looked up by the range's attribId and not by i. The two differ as
            // soon as an empty range has been skipped.
            EXPECT_EQ(node->material.diffuse, keys[0]->materials[used[i].attribId].diffuse);
            EXPECT_EQ(node->material.ambient, node->material.diffuse);
        }

        EXPECT_EQ(entity.morphView, PlayView());
        gfx::Matrix projection;
        // 0.7853982 is a quarter of pi, a 45 degree vertical field of view. The comparison below
        // is exact, so angle, aspect and clip planes must match those of the loader to the last
        // bit.
        gfx::MatrixPerspectiveFovLH(&projection, 0.7853982f, 480.0f / 360.0f, 1.0f, 100.0f);
        EXPECT_EQ(entity.morphProjection, projection);

        const auto* shader = device.Shader(entity.morphShader);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->declaration,
                  (std::vector<uint32_t>{0x20000000, 0x40020000, 0x40040003, 0x20000001, 0x40020001, 0x40040004,
                                         0x20000002, 0x40020002, 0x40040005, 0xFFFFFFFF}));
        // Binary mode keeps the line ends as they are in the file, since the shader text is
        // compared byte for byte. The path is relative, so the test depends on its working
        // directory.
        std::ifstream in("data/Helixmere.vsh", std::ios::binary);
        EXPECT_EQ(shader->source, std::string(std::istreambuf_iterator<char>(in), {}));
    }
}

// K_03.x is never written, so the failure comes after two good keys. Nothing from those two may
// remain in the entity.
TEST(MorphMeshLoad, AMissingKeyMeshBuildsNothing) {
    TempDir dir;
    const std::string mesh = XFile(Mesh("K", {0}, {1}));
    dir.Write("K_01.x", mesh);
    dir.Write("K_02.x", mesh);
    const std::string model = dir.Write("model.x", XFile(Frame("F", Mesh("M", {0}, {1}))));
    gfx::RecordingDevice device;
    wnd::RecordingMessageBoxes boxes;
    std::unique_ptr<CAnimatedEntity> entity;
    ASSERT_TRUE(CreateAnimatedEntity(model.c_str(), &entity, kAnimatedModelFvf, &device, boxes));
    EXPECT_EQ(entity->LoadMorphMesh(kAnimatedModelFvf, &device, kBackBuffer, (dir.Path() / "K_").string().c_str()),
              gfx::kFail);
    EXPECT_EQ(entity->morphMaterials.count, 0u);
    EXPECT_EQ(entity->morphVertexBuffers[0], nullptr);
    EXPECT_EQ(entity->morphIndexBuffer, nullptr);
    EXPECT_EQ(entity->morphShader, 0u);
    // Not even a temporary shader may be created: the count covers the whole life of the device,
    // not just what is left in the entity.
    EXPECT_EQ(device.CountCalls(gfx::CallKind::CreateVertexShader), 0u);

    // Drawing the incomplete set with the drawing switched on draws nothing.
    entity->morphEnabled = 1;
    // Loading the model has already put calls in the log; clearing it leaves only those of
    // RenderModel. The model has a triangle of its own, so the zeros below also show that it is
    // not drawn in place of the incomplete set.
    device.ClearCalls();
    EXPECT_EQ(entity->RenderModel(&device, nullptr), 0);
    EXPECT_EQ(device.CountCalls(gfx::CallKind::DrawIndexedPrimitive), 0u);
}

// Here all three files exist, and keys 1 and 3 agree; only the middle one has fewer triangles. A
// check of just the first key against the last would miss it.
TEST(MorphMeshLoad, KeyMeshesWithDifferentVertexCountsBuildNothing) {
    TempDir dir;
    dir.Write("K_01.x", XFile(Mesh("K", {0, 0}, {1})));
    dir.Write("K_02.x", XFile(Mesh("K", {0}, {1})));
    dir.Write("K_03.x", XFile(Mesh("K", {0, 0}, {1})));
    gfx::RecordingDevice device;
    CAnimatedEntity entity;
    EXPECT_EQ(entity.LoadMorphMesh(kAnimatedModelFvf, &device, kBackBuffer, (dir.Path() / "K_").string().c_str()),
              gfx::kFail);
    EXPECT_EQ(entity.morphMaterials.count, 0u);
    EXPECT_EQ(entity.morphVertexBuffers[0], nullptr);
}

// A model of two meshes under a frame at (0, 5, 0), and a key-mesh set whose second material
// has no triangle.
class MorphDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first list of Mesh gives a material index per triangle, the second a red value per
        // material. A therefore has one triangle with red 0.5 and B two with red 0.6, three in
        // all.
        const std::string model = dir_.Write(
            "model.x", XFile(Frame("F", Translation(0, 5, 0) + Mesh("A", {0}, {0.5f}) + Mesh("B", {0, 0}, {0.6f}))));
        ASSERT_TRUE(CreateAnimatedEntity(model.c_str(), &entity_, kAnimatedModelFvf, &device_, boxes_));
        // The triangles use materials 2, 0 and 2. Sorted by attribute that gives one triangle for
        // material 0, none for material 1 and two for material 2. The three keys are identical,
        // which is enough here because only bindings and constants are checked.
        for (const char* name : {"K_01.x", "K_02.x", "K_03.x"})
            dir_.Write(name, XFile(Mesh("K", {2, 0, 2}, {0.1f, 0.2f, 0.3f})));
        ASSERT_EQ(
            entity_->LoadMorphMesh(kAnimatedModelFvf, &device_, description_, (dir_.Path() / "K_").string().c_str()),
            gfx::kOk);
    }

    // Members are destroyed in reverse order, so the directory, the device and the message boxes
    // outlive the entity declared after them.
    TempDir dir_;
    gfx::RecordingDevice device_;
    wnd::RecordingMessageBoxes boxes_;
    std::unique_ptr<CAnimatedEntity> entity_;
    gfx::SurfaceDesc description_{gfx::Format::X8R8G8B8, 800, 400};
};

TEST_F(MorphDrawTest, EachModelMeshDrawsTheWholeSetWithTheSameConstants) {
    ASSERT_EQ(entity_->morphMaterials.count, 2u);  // the empty range has no node
    // The move and the turn change the entity's world matrix, so the product expected in the
    // constants is not merely view times projection.
    entity_->MoveBy(3, 0, -2);
    entity_->RotateYBy(0.5f);
    entity_->SetAnimationTime(0);
    entity_->morphEnabled = 1;
    const float weights[4] = {0.3f, 0.7f, 0.0f, 0.0f};
    std::memcpy(entity_->morphWeights, weights, sizeof weights);
    // The window changes size after the load: the set keeps the aspect it was loaded with.
    device_.SetBackBufferSize(640, 640);
    scenetest::StartRecordedScene(device_);

    // The result counts triangles: two model meshes times the set's 1 + 2. The model's own three
    // triangles would give 3.
    EXPECT_EQ(entity_->RenderModel(&device_, nullptr), 2 * 3);

    // Two model meshes, two nodes each: the set is drawn twice.
    const auto draws = scenetest::Draws(device_);
    ASSERT_EQ(draws.size(), 4u);
    // Draws 0 and 1 belong to the first model mesh, 2 and 3 to the second. Within a pair the first
    // node starts at index 0 with one triangle, so the next starts at index 3 with two.
    const float reds[4] = {0.1f, 0.3f, 0.1f, 0.3f};
    const uint32_t starts[4] = {0, 3, 0, 3};
    const uint32_t counts[4] = {1, 2, 1, 2};
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].startIndex, starts[i]);
        EXPECT_EQ(draws[i].primitiveCount, counts[i]);
        EXPECT_EQ(draws[i].numVertices, entity_->morphVertexCount);
        EXPECT_EQ(draws[i].state.vertexShader, entity_->morphShader);
        EXPECT_EQ(draws[i].result, gfx::kOk);
        EXPECT_EQ(draws[i].state.indices, entity_->morphIndexBuffer.get());
        EXPECT_EQ(draws[i].state.stream0, entity_->morphVertexBuffers[0].get());
        EXPECT_FLOAT_EQ(draws[i].state.material.diffuse.r, reds[i]);
    }
    const auto streams = CallsOf<gfx::call::SetStreamSource>(device_);
    size_t keyStreams = 0;
    for (const auto& s : streams) {
        // Keeps only bindings that put key buffer n on stream n with the set's stride. A key bound
        // to the wrong stream is not counted and makes the total too small.
        if (s.stride != 28 || s.buffer != entity_->morphVertexBuffers[s.stream].get()) continue;
        ++keyStreams;
    }
    // Four draws with three key streams apiece make 12 bindings.
    EXPECT_EQ(keyStreams, 4u * 3u);

    gfx::Matrix projection;
    // The aspect 2.0 is 800 / 400 from description_. The resized 640 x 640 back buffer would have
    // given 1.0.
    gfx::MatrixPerspectiveFovLH(&projection, 0.7853982f, 2.0f, 1.0f, 100.0f);
    gfx::Matrix m;
    // Only the entity's world matrix goes in. The frame's translation (0, 5, 0) is left out,
    // because the set ignores the frame of the model mesh that triggers it.
    gfx::MatrixMultiply(&m, &entity_->world, &entity_->morphView);
    gfx::MatrixMultiply(&m, &m, &projection);
    gfx::Matrix transposed;
    // Transposing puts one column of the product into each of the four registers from c4 on, so a
    // shader can get each output coordinate with one dot product.
    gfx::MatrixTranspose(&transposed, &m);
    const std::vector<float> expectedRows = Floats(&transposed.m[0][0], 16);

    const auto c0 = ConstantsAt(device_, 0);
    const auto c1 = ConstantsAt(device_, 1);
    const auto c2 = ConstantsAt(device_, 2);
    const auto c4 = ConstantsAt(device_, 4);
    const auto c21 = ConstantsAt(device_, 21);
    // Four entries mean one upload per draw, and the loop below indexes these lists by draw.
    ASSERT_EQ(c2.size(), 4u);
    ASSERT_EQ(c4.size(), 4u);
    ASSERT_EQ(c21.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c0[i].data, (std::vector<float>{0, 0, 0, 0}));
        EXPECT_EQ(c1[i].data, (std::vector<float>{1.0f, 0.5f, 0.2f, 0.05f}));
        EXPECT_EQ(c2[i].data, Floats(weights, 4));
        EXPECT_EQ(c4[i].count, 4u);
        EXPECT_EQ(c4[i].data, expectedRows);
        // Register c21 follows the node's material, so its red alternates between 0.1 and 0.3,
        // while the other constants checked here are the same for all four draws.
        EXPECT_EQ(c21[i].data, (std::vector<float>{reds[i], 0.5f, 0.25f, 1.0f}));
    }
}

// The set is loaded by SetUp but morphEnabled is left as it was, which shows that loading alone
// does not switch the drawing on.
TEST_F(MorphDrawTest, WithTheDrawingOffTheModelDrawsItself) {
    entity_->SetAnimationTime(0);
    scenetest::StartRecordedScene(device_);
    // One triangle of A plus two of B.
    EXPECT_EQ(entity_->RenderModel(&device_, nullptr), 3);
    const auto draws = scenetest::Draws(device_);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(draws[0].state.material.diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(draws[1].state.material.diffuse.r, 0.6f);
    // The entity has not been moved, so the frame's translation is all there is in the world
    // matrix.
    EXPECT_EQ(draws[1].state.world, scenetest::TranslationMatrix(0, 5, 0));
    EXPECT_EQ(device_.CountCalls(gfx::CallKind::SetVertexShaderConstant), 0u);
}

}  // namespace
