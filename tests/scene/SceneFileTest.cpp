/*
 * Writes small model files to a temporary directory, loads them with CSceneFile and checks both
 * the resulting frame tree and the draws that reach a recording device. The scene object is itself
 * the root frame: loaded frames hang from its child pointer and are chained through next, in
 * reverse file order. Most tests clear the call log between Create and Render, so that the draws
 * they read come from rendering alone. The red part of the diffuse colour serves as a label that
 * tells which mesh or subset was drawn.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "SceneTestSupport.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/xfile/XFile.h"
#include "scene/SceneFile.h"

using scenetest::Frame;
using scenetest::MaterialDesc;
using scenetest::Translation;
using scenetest::TriangleMesh;
using scenetest::XFile;
using ::testing::ElementsAre;

namespace {

class SceneFileTest : public ::testing::Test {
protected:
    // Wraps the body as a complete file and returns its path. The name is fixed, so a second call
    // in the same test replaces the first file.
    std::string Write(const std::string& body) { return dir_.Write("model.x", XFile(body)); }
    scenetest::TempDir dir_;
    gfx::RecordingDevice device_;
};

// Expects one draw per entry of `at`, in order, each with that translation in its world matrix.
void ExpectDrawnAt(const gfx::RecordingDevice& device, std::initializer_list<std::array<float, 3>> at) {
    const auto draws = scenetest::Draws(device);
    // A failed assertion leaves only this helper and not the calling test. That is enough to keep
    // the indexing below within the list.
    ASSERT_EQ(draws.size(), at.size());
    size_t i = 0;
    for (const auto& want : at) {
        // Row 3 of the matrix holds the translation, with x, y and z in its first three columns.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(draws[i].state.world.m[3][axis], want[axis]) << "draw " << i << ", axis " << axis;
        ++i;
    }
}

// The siblings come out as C, B, A both in the list and in the draws, since a newly read frame
// goes to the head of its parent's list.
TEST_F(SceneFileTest, ChildrenAreDrawnInReverseFileOrderUnderTheirParent) {
    const std::string file = Write(Frame(
        "Parent", Translation(10, 0, 0) + Frame("A", Translation(1, 0, 0) + TriangleMesh("ma", {{0.1f, 0, 0, 1}})) +
                      Frame("B", Translation(2, 0, 0) + TriangleMesh("mb", {{0.2f, 0, 0, 1}})) +
                      Frame("C", Translation(3, 0, 0) + TriangleMesh("mc", {{0.3f, 0, 0, 1}}))));
    CSceneFile scene;
    ASSERT_EQ(scene.Create(&device_, file.c_str()), gfx::kOk);

    ASSERT_TRUE(scene.child);
    EXPECT_STREQ(scene.child->name, "Parent");
    EXPECT_FLOAT_EQ(scene.child->transform.m[3][0], 10.0f);
    const CSceneFrame* first = scene.child->child.get();
    // Checks the whole chain before the names are read through it.
    ASSERT_TRUE(first && first->next && first->next->next);
    EXPECT_STREQ(first->name, "C");
    EXPECT_STREQ(first->next->name, "B");
    EXPECT_STREQ(first->next->next->name, "A");
    EXPECT_FALSE(first->next->next->next);

    // The given matrix moves along z while the frames move along x, so its share can be told from
    // theirs. For C the x values add up to 3 + 10 = 13.
    const gfx::Matrix parent = scenetest::TranslationMatrix(0, 0, 100);
    device_.ClearCalls();
    scene.Render(&device_, &parent);
    EXPECT_THAT(scenetest::DrawnReds(device_), ElementsAre(0.3f, 0.2f, 0.1f));
    // world = local x parent frame x root x given matrix.
    ExpectDrawnAt(device_, {{13, 0, 100}, {12, 0, 100}, {11, 0, 100}});
}

TEST_F(SceneFileTest, OpaqueAndTranslucentPassesFollowDiffuseAlpha) {
    // Subset 0: alpha 0.5, translucent only; 1: 1.0, opaque only; 2: 1.5, both passes.
    const std::string file =
        Write(Frame("F", TriangleMesh("m", {{0.1f, 0, 0, 0.5f}, {0.2f, 0, 0, 1.0f}, {0.3f, 0, 0, 1.5f}})));
    CSceneFile scene;
    ASSERT_EQ(scene.Create(&device_, file.c_str()), gfx::kOk);
    device_.ClearCalls();
    scene.Render(&device_, nullptr);
    // The opaque pass finishes before the translucent one starts: subsets 1 and 2 come first, then
    // 0 and 2. Subset 2 appears twice because its alpha of 1.5 qualifies for both.
    EXPECT_THAT(scenetest::DrawnReds(device_), ElementsAre(0.2f, 0.3f, 0.1f, 0.3f));

    // Each pass on its own, and with useMaterials off.
    CSceneMesh& mesh = *scene.child->mesh;
    struct Case {
        bool opaque, translucent, useMaterials;
        size_t draws;
    };
    // With useMaterials off the alpha no longer sorts the subsets: the opaque pass draws all three
    // and the translucent pass none, so nothing is drawn twice.
    const Case cases[] = {
        {true, false, true, 2}, {false, true, true, 2}, {true, false, false, 3}, {false, true, false, 0}};
    for (const Case& c : cases) {
        mesh.useMaterials = c.useMaterials;
        device_.ClearCalls();
        EXPECT_EQ(mesh.Render(&device_, c.opaque, c.translucent), gfx::kOk);
        EXPECT_EQ(scenetest::Draws(device_).size(), c.draws) << c.opaque << c.translucent << c.useMaterials;
        // With materials off the mesh must leave the device's current material alone, which lets a
        // caller choose one for the whole mesh.
        if (!c.useMaterials) {
            EXPECT_EQ(device_.CountCalls(gfx::CallKind::SetMaterial), 0u);
        }
    }
}

TEST_F(SceneFileTest, EveryMeshDrawSetsBlendingAndModulate) {
    const std::string file = Write(Frame("F", TriangleMesh("m", {{0.2f, 0, 0, 1}})));
    CSceneFile scene;
    ASSERT_EQ(scene.Create(&device_, file.c_str()), gfx::kOk);
    device_.ClearCalls();
    scene.Render(&device_, nullptr);
    const auto& state = device_.State();
    uint32_t value = 0;
    device_.GetRenderState(gfx::RenderState::AlphaBlendEnable, &value);
    EXPECT_EQ(value, 0u);  // off again after the tree
    // Blending must be read from the state recorded with the draw, because by the time Render
    // returns it is off again. The other states are left set and can be read from the device
    // afterwards.
    EXPECT_EQ(scenetest::Draws(device_).at(0).state.alphaBlendEnable, 1u);
    device_.GetRenderState(gfx::RenderState::SrcBlend, &value);
    EXPECT_EQ(value, gfx::BlendSrcAlpha);
    device_.GetRenderState(gfx::RenderState::DestBlend, &value);
    EXPECT_EQ(value, gfx::BlendInvSrcAlpha);
    device_.GetTextureStageState(0, gfx::TextureStageState::ColorOp, &value);
    EXPECT_EQ(value, gfx::TopModulate);
    device_.GetTextureStageState(0, gfx::TextureStageState::ColorArg1, &value);
    EXPECT_EQ(value, gfx::TaTexture);
    device_.GetTextureStageState(0, gfx::TextureStageState::ColorArg2, &value);
    EXPECT_EQ(value, gfx::TaDiffuse);
    (void)state;
}

// Loading stops at the second mesh of one frame, but what was built up to then stays in the tree,
// including the first mesh of the failing frame.
TEST_F(SceneFileTest, SecondMeshInAFrameFailsTheFileAndKeepsEarlierFrames) {
    const std::string file =
        Write(Frame("Good", TriangleMesh("g", {{0.1f, 0, 0, 1}})) +
              Frame("Bad", TriangleMesh("m1", {{0.2f, 0, 0, 1}}) + TriangleMesh("m2", {{0.3f, 0, 0, 1}})) +
              Frame("Never", ""));
    CSceneFile scene;
    EXPECT_EQ(scene.Create(&device_, file.c_str()), gfx::kFail);
    ASSERT_TRUE(scene.child);
    // The newest frame is at the head of the list. Had loading gone on, Never would stand here
    // instead of Bad.
    EXPECT_STREQ(scene.child->name, "Bad");
    ASSERT_TRUE(scene.child->mesh);
    EXPECT_STREQ(scene.child->mesh->name, "m1");
    ASSERT_TRUE(scene.child->next);
    EXPECT_STREQ(scene.child->next->name, "Good");
    EXPECT_FALSE(scene.child->next->next);
}

TEST_F(SceneFileTest, TopLevelMeshIsLoadedIntoTheRootAndNeverDrawn) {
    const std::string file =
        Write(TriangleMesh("loose", {{0.9f, 0, 0, 1}}) + Frame("F", TriangleMesh("m", {{0.2f, 0, 0, 1}})));
    CSceneFile scene;
    ASSERT_EQ(scene.Create(&device_, file.c_str()), gfx::kOk);
    ASSERT_TRUE(scene.mesh);
    EXPECT_STREQ(scene.mesh->name, "loose");
    // The mesh is complete on the device, so its absence from the draws below is not the result of
    // a failed load.
    EXPECT_TRUE(scene.mesh->deviceMesh);
    device_.ClearCalls();
    scene.Render(&device_, nullptr);
    EXPECT_THAT(scenetest::DrawnReds(device_), ElementsAre(0.2f));
}

TEST_F(SceneFileTest, TopLevelTransformBelongsToTheRoot) {
    const std::string file = Write(Translation(0, 5, 0) + Frame("F", TriangleMesh("m", {{0.2f, 0, 0, 1}})));
    CSceneFile scene;
    ASSERT_EQ(scene.Create(&device_, file.c_str()), gfx::kOk);
    EXPECT_FLOAT_EQ(scene.transform.m[3][1], 5.0f);
    device_.ClearCalls();
    scene.Render(&device_, nullptr);
    // Frame F has no transform of its own, so the 5 can only have come down from the root.
    EXPECT_FLOAT_EQ(scenetest::Draws(device_).at(0).state.world.m[3][1], 5.0f);
}

TEST_F(SceneFileTest, RenderWithoutMatrixUsesAndRestoresTheCurrentWorld) {
    const std::string file = Write(Frame("F", Translation(1, 0, 0) + TriangleMesh("m", {{0.2f, 0, 0, 1}})) +
                                   Frame("G", Translation(2, 0, 0) + TriangleMesh("n", {{0.3f, 0, 0, 1}})));
    CSceneFile scene;
    ASSERT_EQ(scene.Create(&device_, file.c_str()), gfx::kOk);
    // The y offset does not occur in the file, so finding it in the draws proves that the device's
    // current world matrix was used as the base.
    const gfx::Matrix world = scenetest::TranslationMatrix(0, 7, 0);
    device_.SetTransform(gfx::TransformType::World, world);
    device_.ClearCalls();
    scene.Render(&device_, nullptr);
    gfx::Matrix after;
    device_.GetTransform(gfx::TransformType::World, &after);
    EXPECT_EQ(after, world);
    // G is later in the file and is therefore drawn first. Its offset does not carry over to its
    // sibling F, which has x = 1 and not 3.
    ExpectDrawnAt(device_, {{2, 7, 0}, {1, 7, 0}});

    // A frame on its own does the same, for itself and its siblings.
    device_.ClearCalls();
    // The call goes to G, the head of the list, yet F is drawn too. The opaque pass alone is
    // enough because both materials have alpha 1.
    scene.child->Render(&device_, true, false, nullptr);
    device_.GetTransform(gfx::TransformType::World, &after);
    EXPECT_EQ(after, world);
    ExpectDrawnAt(device_, {{2, 7, 0}, {1, 7, 0}});
}

TEST_F(SceneFileTest, AmbientEqualsDiffuseWhateverTheFileSays) {
    const std::string file = Write(Frame("F", TriangleMesh("m", {{0.25f, 0.5f, 0.75f, 1}, {0.1f, 0.2f, 0.3f, 0.4f}})));
    CSceneFile scene;
    ASSERT_EQ(scene.Create(&device_, file.c_str()), gfx::kOk);
    const CSceneMesh& mesh = *scene.child->mesh;
    ASSERT_EQ(mesh.materialCount, 2u);
    for (const gfx::Material& m : mesh.materials) EXPECT_EQ(m.ambient, m.diffuse);
    EXPECT_EQ(mesh.materials[0].diffuse, (gfx::ColorValue{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_FLOAT_EQ(mesh.materials[0].power, 8.0f);
    device_.ClearCalls();
    scene.Render(&device_, nullptr);
    // Also checks the material in force at the draw, not just the one stored in the mesh.
    for (const auto& d : scenetest::Draws(device_)) EXPECT_EQ(d.state.material.ambient, d.state.material.diffuse);
}

TEST_F(SceneFileTest, MissingOrBrokenFileFailsWithAnEmptyTree) {
    CSceneFile scene;
    xfile::Error error;
    // The error object is optional: this call passes one and gets a message in it, while the call
    // for the broken file leaves it out.
    EXPECT_TRUE(gfx::Failed(scene.Create(&device_, (dir_.Path() / "none.x").c_str(), &error)));
    EXPECT_FALSE(error.message.empty());
    EXPECT_FALSE(scene.child);
    // The mesh announces three vertices but the text ends after the first. Frame F was already
    // opened at that point and still must not appear in the tree, unlike in the test with the
    // second mesh, where the text itself is well formed.
    const std::string broken = dir_.Write("broken.x", "xof 0303txt 0032\nFrame F { Mesh { 3; 0;0;0;, ");
    EXPECT_TRUE(gfx::Failed(scene.Create(&device_, broken.c_str())));
    EXPECT_FALSE(scene.child);
}

TEST_F(SceneFileTest, NamesAreCutToTheirBuffer) {
    // The 600 characters must exceed the buffer, or nothing would be cut.
    const std::string longName(600, 'n');
    const std::string file = Write(Frame(longName, TriangleMesh(longName, {{0.2f, 0, 0, 1}})));
    CSceneFile scene;
    ASSERT_EQ(scene.Create(&device_, file.c_str()), gfx::kOk);
    // One place of the buffer is kept for the terminating zero, so at most kSceneNameSize - 1
    // characters survive.
    EXPECT_EQ(std::string(scene.child->name), longName.substr(0, kSceneNameSize - 1));
    EXPECT_EQ(std::string(scene.child->mesh->name), longName.substr(0, kSceneNameSize - 1));
}

TEST_F(SceneFileTest, FrameTreeMeshesSurviveAVolatileRelease) {
    const std::string file = Write(Frame("F", TriangleMesh("m", {{0.2f, 0, 0, 1}})));
    CSceneFile scene;
    ASSERT_EQ(scene.Create(&device_, file.c_str()), gfx::kOk);
    // The qualified name calls the frame's version directly on the root, which reaches the meshes
    // further down the tree.
    scene.CSceneFrame::ReleaseVolatile();
    EXPECT_FALSE(scene.child->mesh->deviceMesh);
    device_.ClearCalls();
    scene.Render(&device_, nullptr);
    // Rendering between release and restore must be harmless: a mesh without its device copy is
    // skipped.
    EXPECT_TRUE(scenetest::Draws(device_).empty());
    // Restoring needs only the device and no new Create, so the meshes must keep enough in memory
    // to rebuild their device copies.
    scene.CSceneFrame::RestoreVolatile(&device_);
    device_.ClearCalls();
    scene.Render(&device_, nullptr);
    EXPECT_THAT(scenetest::DrawnReds(device_), ElementsAre(0.2f));

    scene.Destroy();
    EXPECT_FALSE(scene.child);
}

TEST_F(SceneFileTest, FilesLoadedAgainShareTheParseButNotTheirMeshes) {
    const std::string file = Write(Frame("F", TriangleMesh("m", {{0.2f, 0, 0, 1}})));
    CSceneFile first, second;
    ASSERT_EQ(first.Create(&device_, file.c_str()), gfx::kOk);
    ASSERT_EQ(second.Create(&device_, file.c_str()), gfx::kOk);
    const CSceneMesh& a = *first.child->mesh;
    const CSceneMesh& b = *second.child->mesh;
    EXPECT_NE(&a, &b);
    // Both copies must exist first, since two null pointers would make the comparisons meaningless
    // and the locks below dereference them.
    ASSERT_TRUE(a.deviceMesh && b.deviceMesh && a.systemMesh && b.systemMesh);
    EXPECT_NE(a.deviceMesh, b.deviceMesh);
    EXPECT_NE(a.systemMesh, b.systemMesh);

    // Changing one copy's vertices leaves the other's alone.
    void* vertices = nullptr;
    ASSERT_EQ(first.child->mesh->deviceMesh->LockVertexBuffer(0, &vertices), gfx::kOk);
    // Overwrites the first float of the vertex buffer, the x of the first vertex. The second mesh
    // must still read 0 there.
    static_cast<float*>(vertices)[0] = 42.0f;
    first.child->mesh->deviceMesh->UnlockVertexBuffer();
    ASSERT_EQ(second.child->mesh->deviceMesh->LockVertexBuffer(0, &vertices), gfx::kOk);
    EXPECT_FLOAT_EQ(static_cast<float*>(vertices)[0], 0.0f);
    second.child->mesh->deviceMesh->UnlockVertexBuffer();

    // Destroying one leaves the other drawable.
    first.Destroy();
    device_.ClearCalls();
    second.Render(&device_, nullptr);
    EXPECT_THAT(scenetest::DrawnReds(device_), ElementsAre(0.2f));
}

// All the frames are siblings under one parent. Code that recursed once per sibling would need
// 50000 nested calls and could exhaust the stack, so loading, rendering, releasing and destroying
// must walk the next chain in a loop.
TEST_F(SceneFileTest, VeryLongSiblingChainsNeedNoDeepRecursion) {
    std::string body;
    // One entry is 12 characters long including the line end, so 600000 bytes hold the whole body
    // without reallocation.
    body.reserve(50000 * 12);
    for (int i = 0; i < 50000; ++i) body += "Frame F { }\n";
    const std::string file = Write(Frame("Top", body));
    // Nothing is read from the call log here, so recording is switched off and no calls pile up
    // for the 50000 frames.
    device_.SetRecordMode(gfx::RecordMode::Off);
    {
        // The block makes the destructor take the tree down with no call to Destroy before it. The
        // explicit Destroy is tested on the second scene.
        CSceneFile scene;
        ASSERT_EQ(scene.Create(&device_, file.c_str()), gfx::kOk);
        scene.Render(&device_, nullptr);
        scene.CSceneFrame::ReleaseVolatile();
    }  // destroyed here
    CSceneFile again;
    ASSERT_EQ(again.Create(&device_, file.c_str()), gfx::kOk);
    again.Destroy();
    EXPECT_FALSE(again.child);
}

}  // namespace
