// Loading animated models: frames in parent-first order, meshes with their material ranges,
// tracks bound by frame name, posing, drawing, the error texts and the resource fallback.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "platform/graphics/MathUtil.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/window/MessageBox.h"
#include "platform/window/ResourceTable.h"
#include "scene/AnimatedEntity.h"

namespace {

using namespace animtest;

// MatrixTranslation fills m and returns a pointer to it, which is copied out here.
gfx::Matrix Translated(float x, float y, float z) {
    gfx::Matrix m;
    return *gfx::MatrixTranslation(&m, x, y, z);
}

// Combined matrices come out of float arithmetic, so the elements are compared within a tolerance;
// a failure prints its row and column.
void ExpectMatrixNear(const gfx::Matrix& actual, const gfx::Matrix& expected, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << r << "," << c;
}

// The names come in list order, which is what the parent-first checks rely on.
std::vector<std::string> FrameNames(const CAnimatedEntity& entity) {
    std::vector<std::string> names;
    for (const CAnimFrame* f : entity.frames) names.emplace_back(f->name);
    return names;
}

// Body (1, 2, 3) holding a mesh whose second material has no face and a child Arm (0, 1, 0)
// with a mesh; two frames named Twin; a top-level mesh; a set with a rotation-only track on
// Arm, a position track on Twin and a track on a frame that does not exist.
std::string Model() {
    const float c = 1.0f;  // quaternion w of the identity
    const std::string set = "AnimationSet Set {\n" +
                            Animation("Arm", KeyBlock(0, {{0, {c, 0, 0, 0}}, {10, {c, 0, 0, 0}}})) +
                            Animation("Twin", KeyBlock(2, {{0, {0, 0, 0}}, {10, {10, 0, 0}}})) +
                            Animation("Nowhere", KeyBlock(2, {{0, {1, 1, 1}}})) + "}\n";
    // The first list of a mesh gives each face its material and the second gives the red of each
    // material. For BodyMesh, {0, 2, 0} puts faces 0 and 2 on material 0 and face 1 on material 2,
    // so material 1 is left without a face.
    return XFile(Frame("Body", Translation(1, 2, 3) + Mesh("BodyMesh", {0, 2, 0}, {0.1f, 0.2f, 0.3f}) +
                                   Frame("Arm", Translation(0, 1, 0) + Mesh("ArmMesh", {0}, {0.4f}))) +
                 Frame("Twin", Translation(5, 0, 0)) + Frame("Twin", Translation(6, 0, 0)) +
                 Mesh("Loose", {0}, {0.9f}) + set);
}

class AnimatedModelTest : public ::testing::Test {
protected:
    // The checks are EXPECT because a function that returns a value cannot use ASSERT. A failed
    // load therefore still returns whatever was put in the slot.
    std::unique_ptr<CAnimatedEntity> LoadFixture(const std::string& text) {
        const std::string path = dir_.Write("model.x", text);
        std::unique_ptr<CAnimatedEntity> entity;
        EXPECT_TRUE(CreateAnimatedEntity(path.c_str(), &entity, kAnimatedModelFvf, &device_, boxes_));
        EXPECT_TRUE(boxes_.shown.empty());
        return entity;
    }

    // Entities are locals of the tests, so they are gone before the device they were loaded with.
    TempDir dir_;
    gfx::RecordingDevice device_;
    wnd::RecordingMessageBoxes boxes_;
};

TEST_F(AnimatedModelTest, FramesFollowTheirParentsAndMeshesKeepOnlyUsedRanges) {
    auto entity = LoadFixture(Model());
    // MASTER_FRAME is not in the text; the loader adds it as the root, so the file's own frames
    // start at index 1. A child follows its parent directly, before the parent's next sibling.
    EXPECT_EQ(FrameNames(*entity), (std::vector<std::string>{"MASTER_FRAME", "Body", "Arm", "Twin", "Twin"}));
    ASSERT_EQ(entity->rootFrame, entity->frames.First());
    EXPECT_EQ(entity->frames.At(1)->parent, entity->rootFrame);
    EXPECT_EQ(entity->frames.At(2)->parent, entity->frames.At(1));

    ASSERT_EQ(entity->meshes.count, 3u);
    const CAnimMesh* body = entity->meshes.At(0);
    EXPECT_STREQ(body->name, "BodyMesh");
    EXPECT_EQ(body->frame, entity->frames.At(1));
    EXPECT_EQ(body->vertexSize, 28u);
    EXPECT_EQ(body->mesh->GetFvf(), kAnimatedModelFvf);
    // Material 1 holds no face: its node is gone. The ranges follow the attribute sort.
    ASSERT_EQ(body->materials.count, 2u);
    EXPECT_FLOAT_EQ(body->materials.At(0)->material.diffuse.r, 0.1f);
    EXPECT_EQ(body->materials.At(0)->start, 0u);
    EXPECT_EQ(body->materials.At(0)->count, 2u);
    EXPECT_FLOAT_EQ(body->materials.At(1)->material.diffuse.r, 0.3f);
    // The start counts indices while the count is in faces. The two faces of the first range use
    // indices 0 to 5, so this range starts at 6.
    EXPECT_EQ(body->materials.At(1)->start, 6u);
    EXPECT_EQ(body->materials.At(1)->count, 1u);
    // The text gives only a diffuse colour, and the ambient one is taken from it.
    EXPECT_EQ(body->materials.At(1)->material.ambient, body->materials.At(1)->material.diffuse);
    // A mesh outside any frame hangs on the root.
    EXPECT_EQ(entity->meshes.At(2)->frame, entity->rootFrame);

    // The track for the frame that does not exist is kept in the list as well.
    EXPECT_EQ(entity->animations.count, 3u);
}

TEST_F(AnimatedModelTest, TracksBindByNameAndPoseTheFrames) {
    auto entity = LoadFixture(Model());
    CAnimFrame* body = entity->frames.At(1);
    CAnimFrame* arm = entity->frames.At(2);
    CAnimFrame* twinA = entity->frames.At(3);
    CAnimFrame* twinB = entity->frames.At(4);
    EXPECT_EQ(body->animation, nullptr);
    ASSERT_NE(arm->animation, nullptr);
    EXPECT_STREQ(arm->animation->frameName, "Arm");
    // Names need not be unique: one track drives both frames called Twin.
    EXPECT_EQ(twinA->animation, entity->animations.At(1));
    EXPECT_EQ(twinB->animation, entity->animations.At(1));
    EXPECT_EQ(entity->animations.At(2)->positionKeyCount, 1u);  // drives nothing

    // Until the first posing every combined matrix is identity.
    EXPECT_EQ(arm->combinedMatrix, gfx::Matrix{});
    entity->MoveBy(10, 0, 0);
    // Time 5 lies halfway between the position keys at 0 and 10, which gives x = 5. With the world
    // moved by 10 both twins stand at 15; had their own translations been added, they would be at
    // 20 and 21.
    entity->SetAnimationTime(5.0f);
    ExpectMatrixNear(body->combinedMatrix, Translated(11, 2, 3));
    // Rotation keys only: the arm keeps its own translation under its parent's.
    ExpectMatrixNear(arm->combinedMatrix, Translated(11, 3, 3));
    // Position keys replace the frames' own translations.
    ExpectMatrixNear(twinA->combinedMatrix, Translated(15, 0, 0));
    ExpectMatrixNear(twinB->combinedMatrix, Translated(15, 0, 0));

    // A later change of world shows only after the next posing.
    entity->MoveBy(0, 0, 1);
    ExpectMatrixNear(body->combinedMatrix, Translated(11, 2, 3));
    // Unlike a move, a reset clears the world and the combined matrices at once, with no posing in
    // between.
    entity->ResetPose();
    EXPECT_EQ(entity->world, gfx::Matrix{});
    EXPECT_EQ(body->combinedMatrix, gfx::Matrix{});
}

TEST_F(AnimatedModelTest, KeyBlocksReadRotationsAsWxyzAndLaterBlocksReplace) {
    // The first number of a block is its kind: 0 rotation, 1 scale, 2 position, 3 matrix. The
    // matrix block holds three values only, too few for a matrix, so it yields no key.
    const std::string set =
        "AnimationSet S {\n" +
        Animation("F", KeyBlock(0, {{0, {0.5f, 0.1f, 0.2f, 0.3f}}}) + KeyBlock(3, {{0, {9, 9, 9}}}) +
                           KeyBlock(1, {{0, {1, 1, 1}}}) + KeyBlock(1, {{0, {2, 2, 2}}, {4, {3, 3, 3}}}) +
                           KeyBlock(2, {{0, {1, 2, 3}}, {5, {1, 2}}, {9, {4, 5, 6}}})) +
        "}\n";
    auto entity = LoadFixture(XFile(Frame("F", "") + set));
    const CAnimation* track = entity->animations.First();
    ASSERT_EQ(track->rotationKeyCount, 1u);
    // The text holds 0.5, 0.1, 0.2, 0.3 with w first, while the key stores w last.
    EXPECT_FLOAT_EQ(track->rotationKeys[0].x, 0.1f);
    EXPECT_FLOAT_EQ(track->rotationKeys[0].y, 0.2f);
    EXPECT_FLOAT_EQ(track->rotationKeys[0].z, 0.3f);
    EXPECT_FLOAT_EQ(track->rotationKeys[0].w, 0.5f);
    // The one-key scale block was read first; the two keys of the later block replace it and are
    // not appended to it.
    ASSERT_EQ(track->scaleKeyCount, 2u);
    EXPECT_EQ(track->scaleKeys[1].time, 4u);
    EXPECT_FLOAT_EQ(track->scaleKeys[0].x, 2.0f);
    // Keys are taken up to the first that holds fewer values than its kind.
    EXPECT_EQ(track->positionKeyCount, 1u);
    EXPECT_EQ(track->matrixKeyCount, 0u);
}

TEST_F(AnimatedModelTest, LongNamesAreCutTo255Characters) {
    // The mesh name is one character longer still, but its final m lies past the cut, so all three
    // names come out the same.
    const std::string longName(300, 'n');
    auto entity = LoadFixture(XFile(Frame(longName, Mesh(longName + "m", {0}, {1})) + "AnimationSet S {\n" +
                                    Animation(longName, KeyBlock(2, {{0, {1, 2, 3}}})) + "}\n"));
    const CAnimFrame* frame = entity->frames.At(1);
    EXPECT_EQ(std::string(frame->name), longName.substr(0, 255));
    EXPECT_EQ(std::string(entity->meshes.First()->name), longName.substr(0, 255));
    EXPECT_EQ(std::string(entity->animations.First()->frameName), longName.substr(0, 255));
    // Frame and track names are cut at the same length, so a long name still binds.
    EXPECT_EQ(frame->animation, entity->animations.First());
}

TEST_F(AnimatedModelTest, DrawsEachRangeWithItsFramesCombinedMatrix) {
    auto entity = LoadFixture(Model());
    // The move has to come before the posing, because combined matrices take up the world only
    // then.
    entity->MoveBy(0, 0, 4);
    entity->SetAnimationTime(0);
    scenetest::StartRecordedScene(device_);
    // The result counts faces, not draw calls: 2 + 1 for the body, 1 for the arm and 1 for the
    // loose mesh make 5, drawn in four calls.
    EXPECT_EQ(entity->RenderModel(&device_, nullptr), 5);
    const auto draws = scenetest::Draws(device_);
    ASSERT_EQ(draws.size(), 4u);
    const float reds[4] = {0.1f, 0.3f, 0.4f, 0.9f};
    // The world adds 4 to z. The body goes from (1, 2, 3) to (1, 2, 7), the arm lies 1 higher in
    // y, and the loose mesh has the world alone.
    const gfx::Matrix worlds[4] = {Translated(1, 2, 7), Translated(1, 2, 7), Translated(1, 3, 7), Translated(0, 0, 4)};
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(draws[i].state.material.diffuse.r, reds[i]);
        ExpectMatrixNear(draws[i].state.world, worlds[i]);
        EXPECT_EQ(draws[i].state.vertexShader, kAnimatedModelFvf);
        EXPECT_EQ(draws[i].result, gfx::kOk);
    }
    EXPECT_EQ(draws[1].startIndex, 6u);
    // A draw of one range still names the vertex count of the whole mesh.
    EXPECT_EQ(draws[1].numVertices, entity->meshes.First()->mesh->GetNumVertices());
    // None of these materials has a texture, so the device must not be asked to set one.
    EXPECT_EQ(device_.CountCalls(gfx::CallKind::SetTexture), 0u);
}

TEST_F(AnimatedModelTest, TexturesAreFoundByTheNameAfterTheLastBackslash) {
    // A 2 x 1 24-bit BMP in the working directory.
    const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0, 0, 40,  0,   0,   0,   2, 0, 0,
                                 0,   1,   0,  0, 0, 1, 0, 24, 0, 0, 0,  0, 0, 8, 0,   0,   0,   0,   0, 0, 0,
                                 0,   0,   0,  0, 0, 0, 0, 0,  0, 0, 0,  0, 0, 0, 255, 255, 255, 255, 0, 0};
    static_assert(sizeof bmp == 62);
    std::ofstream(dir_.Path() / "skin.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    const std::string text = XFile(Mesh("A", {0}, {1}, "art\\\\maps\\\\skin.bmp") + Mesh("B", {0}, {1}, "missing.bmp"));
    const std::string path = dir_.Write("textured.x", text);
    const std::filesystem::path before = std::filesystem::current_path();
    // The texture is looked for by its bare name in the working directory, so the process has to
    // move there for the load.
    std::filesystem::current_path(dir_.Path());
    std::unique_ptr<CAnimatedEntity> entity;
    const bool loaded = CreateAnimatedEntity(path.c_str(), &entity, kAnimatedModelFvf, &device_, boxes_);
    // The directory is restored before the ASSERT, which would otherwise return early and leave
    // later tests in the temporary directory.
    std::filesystem::current_path(before);
    ASSERT_TRUE(loaded);
    EXPECT_NE(entity->meshes.At(0)->materials.First()->texture, nullptr);
    // A texture that cannot be loaded is no error: the material stays without one.
    EXPECT_EQ(entity->meshes.At(1)->materials.First()->texture, nullptr);
    EXPECT_EQ(entity->meshes.At(1)->materials.count, 1u);
}

TEST_F(AnimatedModelTest, LoadErrorsAreShownInAnErrorBox) {
    struct Case {
        const char* what;
        std::string fileName;
        const char* text;
    };
    // The second mesh names a vertex its array does not have.
    const std::string broken = dir_.Write(
        "broken.x", XFile(Frame("Good", Mesh("M", {0}, {1})) +
                          "Mesh Bad {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;0;1;;\n 1;\n 3;0,1,7;;\n}\n" + Frame("After", "")));
    // Both a missing file and a text that is no model give the same message; only the unreadable
    // mesh has its own.
    const Case cases[] = {
        {"a file that is neither a file nor a resource", (dir_.Path() / "absent.x").string(), kErrorEnumObject},
        {"a file that is not a model", dir_.Write("text.x", "not a model"), kErrorEnumObject},
        {"a mesh that cannot be read", broken, kErrorMeshUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wnd::RecordingMessageBoxes boxes;
        std::unique_ptr<CAnimatedEntity> entity;
        EXPECT_FALSE(CreateAnimatedEntity(c.fileName.c_str(), &entity, kAnimatedModelFvf, &device_, boxes));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_EQ(boxes.shown[0].icon, wnd::MessageBoxIcon::Error);
        EXPECT_EQ(boxes.shown[0].owner, nullptr);
        // The partly loaded entity stays in the slot.
        ASSERT_NE(entity, nullptr);
        // The root frame is there even when nothing could be read from the file.
        EXPECT_STREQ(entity->rootFrame->name, "MASTER_FRAME");
    }
    std::unique_ptr<CAnimatedEntity> entity;
    wnd::RecordingMessageBoxes boxes;
    CreateAnimatedEntity(broken.c_str(), &entity, kAnimatedModelFvf, &device_, boxes);
    // What was read before the error stays and draws; the walk stopped at the bad mesh.
    EXPECT_EQ(FrameNames(*entity), (std::vector<std::string>{"MASTER_FRAME", "Good"}));
    // The node of the bad mesh was added before its reading failed, so it stays in the list with a
    // null mesh. Drawing has to pass over it and returns 1 for the single face of M.
    ASSERT_EQ(entity->meshes.count, 2u);
    EXPECT_EQ(entity->meshes.At(1)->mesh, nullptr);
    entity->SetAnimationTime(0);
    EXPECT_EQ(entity->RenderModel(&device_, nullptr), 1);

    // Without a slot the call fails quietly: the one box counted here comes from the load of the
    // broken file above.
    EXPECT_FALSE(CreateAnimatedEntity(broken.c_str(), nullptr, kAnimatedModelFvf, &device_, boxes));
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(AnimatedModelTest, AModelThatIsNoFileIsTakenFromTheXfileResources) {
    const std::string text = XFile(Frame("FromResource", Mesh("M", {0}, {1})));
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    // Both entries hold the same bytes, so only the resource type can make other.x fail.
    const platform::ResourceTable table({{"XFILE", "boss.x", bytes}, {"WAVE", "other.x", bytes}});
    const struct {
        const char* name;
        bool found;
    } cases[] = {
        {"boss.x", true},          {"BOSS.X", true},  // resource names ignore case
        {".\\data\\boss.x", true},                    // resources are named by file name alone
        {"other.x", false},                           // not of type XFILE
        {"nothing.x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wnd::RecordingMessageBoxes boxes;
        std::unique_ptr<CAnimatedEntity> entity;
        EXPECT_EQ(CreateAnimatedEntity(c.name, &entity, kAnimatedModelFvf, &device_, boxes, &table), c.found);
        EXPECT_EQ(boxes.shown.size(), c.found ? 0u : 1u);
        // A found model has the root and FromResource, which makes two frames. A failed one has
        // the root alone, and the entity must exist in both cases.
        EXPECT_EQ(entity->frames.count, c.found ? 2u : 1u);
    }
    // A file of the name is read before the resources.
    const std::string file = dir_.Write("boss.x", XFile(Frame("FromFile", "")));
    std::unique_ptr<CAnimatedEntity> entity;
    // The table also holds a boss.x, so the name of the frame shows which source was read.
    ASSERT_TRUE(CreateAnimatedEntity(file.c_str(), &entity, kAnimatedModelFvf, &device_, boxes_, &table));
    EXPECT_STREQ(entity->frames.At(1)->name, "FromFile");
}

}  // namespace
