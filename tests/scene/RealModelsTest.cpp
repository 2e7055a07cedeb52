// The generated boss parts and animated files written by other exporters load into frames,
// meshes and tracks, and pose.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/graphics/MathUtil.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/window/MessageBox.h"
#include "scene/AnimatedEntity.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

// Message boxes are recorded instead of shown, and the first text is added to the failure output.
// The expectation does not end the test, so callers must check the returned pointer before using
// it.
std::unique_ptr<CAnimatedEntity> LoadOrFail(gfx::Device* device, const std::string& fileName) {
    wnd::RecordingMessageBoxes boxes;
    std::unique_ptr<CAnimatedEntity> entity;
    const bool loaded = CreateAnimatedEntity(fileName.c_str(), &entity, kAnimatedModelFvf, device, boxes);
    EXPECT_TRUE(loaded) << fileName << ": " << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    return entity;
}

// Walks the entity's frame list and returns the first match, or null if no frame has the name.
CAnimFrame* FindFrame(CAnimatedEntity& entity, const char* name) {
    for (CAnimFrame* f : entity.frames)
        if (f->NameEquals(name)) return f;
    return nullptr;
}

TEST(BossParts, LoadWithEveryTrackBoundAndDraw) {
    const struct {
        const char* file;
        uint32_t frames;
        uint32_t meshes;
        uint32_t tracks;
    } parts[] = {
        {".\\data\\ar118_01.x", 4, 3, 2},
        {".\\data\\ar118_02.x", 4, 3, 2},
        {".\\data\\ar118_03.x", 5, 4, 3},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.file);
        gfx::RecordingDevice device;
        auto entity = LoadOrFail(&device, part.file);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->frames.count, part.frames);
        EXPECT_EQ(entity->meshes.count, part.meshes);
        ASSERT_EQ(entity->animations.count, part.tracks);
        // Counts the frames that have a track. Since the number of tracks is already checked, a
        // track left without a frame, or two tracks put on one frame, makes this sum too small.
        uint32_t bound = 0;
        for (const CAnimFrame* f : entity->frames) bound += f->animation != nullptr ? 1 : 0;
        EXPECT_EQ(bound, part.tracks);
        for (const CAnimMesh* m : entity->meshes) {
            EXPECT_GT(m->materials.count, 0u) << m->name;
            // Whatever layout the file had, the loaded mesh must have the format that was asked
            // for.
            EXPECT_EQ(m->mesh->GetFvf(), kAnimatedModelFvf);
        }
        entity->SetAnimationTime(10);
        device.BeginScene();
        // Cleared after the scene is opened, so that the log read below holds only what
        // RenderModel did.
        device.ClearCalls();
        // Without this the loop over the draws would also pass when nothing was drawn.
        EXPECT_GT(entity->RenderModel(&device, nullptr), 0);
        for (const auto& draw : scenetest::Draws(device)) EXPECT_EQ(draw.result, gfx::kOk);
    }
}

// Recomputes the blade's matrix by hand from its key, its parent and the entity's world matrix,
// and compares it exactly with the pose that SetAnimationTime stores.
TEST(BossParts, UnfoldingPosesTheBladeByItsMatrixKeys) {
    gfx::RecordingDevice device;
    auto entity = LoadOrFail(&device, ".\\data\\ar118_01.x");
    ASSERT_NE(entity, nullptr);
    CAnimFrame* part = FindFrame(*entity, "PartA");
    CAnimFrame* blade = FindFrame(*entity, "PartA_Blade");
    ASSERT_NE(blade, nullptr);
    ASSERT_NE(blade->animation, nullptr);
    ASSERT_EQ(blade->animation->matrixKeyCount, 21u);
    EXPECT_EQ(blade->parent, part);
    // The entity is moved before the poses are set, because the combined matrices compared below
    // already contain its world matrix.
    entity->MoveBy(-25.0f, -0.2f, 17.5f);
    for (const float t : {0.0f, 7.0f, 50.0f}) {
        SCOPED_TRACE(t);
        entity->SetAnimationTime(t);
        gfx::Matrix expected;
        // The sampled key takes the place of the blade's own local matrix; it is not multiplied
        // onto it.
        const gfx::Matrix key = blade->animation->MatrixKey(t);
        // Vectors are rows here, so the product runs from the inside out: key, then parent, then
        // world. Another order would turn or shift the blade about the wrong origin.
        gfx::MatrixMultiply(&expected, &key, &part->localMatrix);
        gfx::MatrixMultiply(&expected, &expected, &entity->world);
        EXPECT_EQ(blade->combinedMatrix, expected);
    }
    // Folded at 0, open from key 19 on.
    EXPECT_NEAR(blade->animation->MatrixKey(0).m[0][0], -0.416147f, 1e-6f);
    EXPECT_NEAR(blade->animation->MatrixKey(50).m[0][0], 1.0f, 1e-6f);
}

TEST(XCorpus, AnimatedFilesLoadIntoFramesMeshesAndTracks) {
    const struct {
        const char* file;
        const char* trackedFrame;
    } files[] = {
        {"anim_test.x", "pCylinder1"},
        {"BCN_Epileptic.X", "B_Root_Pelvis_L"},
    };
    // These files come from a directory fixed at build time through HELIXMERE_XCORPUS_DIR, unlike
    // the boss parts, which are found relative to the working directory.
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        gfx::RecordingDevice device;
        auto entity = LoadOrFail(&device, std::string(HELIXMERE_XCORPUS_DIR) + "/" + f.file);
        ASSERT_NE(entity, nullptr);
        EXPECT_GT(entity->meshes.count, 0u);
        EXPECT_GT(entity->animations.count, 0u);
        CAnimFrame* frame = FindFrame(*entity, f.trackedFrame);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->animation, nullptr);
        const CAnimation* track = frame->animation;
        // All three kinds must be present, since a kind without keys samples as identity and the
        // product below would then not test it.
        EXPECT_GT(track->rotationKeyCount, 0u);
        EXPECT_GT(track->scaleKeyCount, 0u);
        EXPECT_GT(track->positionKeyCount, 0u);
        // Compares two truth values per frame: the root has no parent, and no other frame may lack
        // one.
        for (const CAnimFrame* fr : entity->frames) EXPECT_EQ(fr->parent == nullptr, fr == entity->rootFrame);
        entity->SetAnimationTime(3.0f);
        // The frame's pose is its scale, rotation and position keys under its parents.
        gfx::Matrix local = track->ScaleKey(3.0f);
        const gfx::Matrix rotation = track->RotationKey(3.0f);
        const gfx::Matrix position = track->PositionKey(3.0f);
        // Scale comes first, then rotation, then position. With row vectors a position applied
        // earlier would itself be scaled and turned.
        gfx::MatrixMultiply(&local, &local, &rotation);
        gfx::MatrixMultiply(&local, &local, &position);
        // The expected matrix contains no parent at all. It can equal the combined matrix only if
        // the frame hangs directly under the root and neither the root nor the entity's world
        // matrix adds anything.
        ASSERT_EQ(frame->parent, entity->rootFrame);
        EXPECT_EQ(frame->combinedMatrix, local);
    }
}

}  // namespace
