/*
 * Follows an effect sprite through its life: Create builds a quad mesh, Start places it and sets
 * frame 0, DrawByMode draws and ages it until it goes inactive, and ResetToIdle returns it to the
 * idle state. The mode picks the texture from SharedEffectTextures and the length of the run, and
 * mode 1 also steps through a texture sheet by rewriting the quad's texture coordinates. Results
 * are read from the recorded draw calls and from the vertex buffer itself. The last test covers a
 * list whose creation fails part of the way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "SceneTestSupport.h"
#include "platform/graphics/RecordingDevice.h"
#include "scene/EffectList.h"
#include "scene/EffectSprite.h"
#include "support/FreshProcess.h"

namespace {

// A standard 3.2 x 3.2 quad.
std::array<EffectVertex, 4> StandardQuad() {
    const float w = 3.2f, d = 3.2f;
    // The corners run near right, far right, near left, far left, with normals along +y. The index
    // list and the texture coordinate checks below depend on this order.
    return {{{w, 0, 0, 0, 1, 0, 0xFFFFFFFF, 1, 1},
             {w, 0, d, 0, 1, 0, 0xFFFFFFFF, 1, 0},
             {0, 0, 0, 0, 1, 0, 0xFFFFFFFF, 0, 1},
             {0, 0, d, 0, 1, 0, 0xFFFFFFFF, 0, 0}}};
}

// Copies the four corners out under a read-only lock, so a test sees the coordinates that drawing
// would use. The 144 bytes are four vertices of 36: position, normal, colour and one texture
// coordinate pair. The sprite must still have its mesh.
std::array<EffectVertex, 4> ReadVertices(const CEffectSprite& sprite) {
    void* data = nullptr;
    std::array<EffectVertex, 4> out{};
    // An ASSERT macro returns without a value, which a function with a result cannot do, hence
    // EXPECT.
    EXPECT_EQ(sprite.mesh->GetVertexBuffer()->Lock(0, 144, &data, gfx::LockReadOnly), gfx::kOk);
    std::memcpy(out.data(), data, sizeof(out));
    sprite.mesh->GetVertexBuffer()->Unlock();
    return out;
}

class EffectSpriteTest : public testsupport::FreshProcessTest {
protected:
    void SetUp() override {
        const auto quad = StandardQuad();
        ASSERT_EQ(sprite_.Create(&device_, quad.data()), gfx::kOk);
        device_.CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &textures_[0]);
        device_.CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &textures_[1]);
        device_.CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &textures_[2]);
        // DrawByMode takes its texture from this shared set; modes 0, 1 and 2 use the entries in
        // this order.
        SharedEffectTextures() = {textures_[0], textures_[1], textures_[2]};
        // Drops the calls made during setup, so that each test's draw count starts at zero.
        device_.ClearCalls();
    }

    size_t DrawCount() const { return device_.CountCalls(gfx::CallKind::DrawIndexedPrimitive); }

    gfx::RecordingDevice device_;
    CEffectSprite sprite_;
    std::shared_ptr<gfx::Texture> textures_[3];
};

TEST_F(EffectSpriteTest, CreateBuildsTheQuad) {
    EXPECT_EQ(sprite_.mesh->GetNumFaces(), 2u);
    EXPECT_EQ(sprite_.mesh->GetNumVertices(), 6u);
    // These flags mean position, normal, diffuse colour and one set of texture coordinates, which
    // matches the 36-byte vertex.
    EXPECT_EQ(sprite_.mesh->GetFvf(), 0x152u);
    EXPECT_EQ(sprite_.frame, -1);
    EXPECT_EQ(sprite_.active, 0);
    EXPECT_EQ(sprite_.transform, gfx::Matrix::Identity());
    const auto vertices = ReadVertices(sprite_);
    EXPECT_FLOAT_EQ(vertices[1].z, 3.2f);
    EXPECT_FLOAT_EQ(vertices[2].u, 0.0f);
    void* data = nullptr;
    ASSERT_EQ(sprite_.mesh->GetIndexBuffer()->Lock(0, 12, &data, gfx::LockReadOnly), gfx::kOk);
    const auto* indices = static_cast<const uint16_t*>(data);
    // Six 16-bit indices form two triangles, (1, 0, 2) and (1, 2, 3), which share the edge between
    // corners 1 and 2.
    EXPECT_THAT(std::vector<uint16_t>(indices, indices + 6), ::testing::ElementsAre(1, 0, 2, 1, 2, 3));
    sprite_.mesh->GetIndexBuffer()->Unlock();
}

TEST_F(EffectSpriteTest, StartPlacesAtTheMatrixMinusTheOffsets) {
    sprite_.transform.m[0][0] = 2.0f;
    gfx::Matrix at = scenetest::TranslationMatrix(4, 5, 6);
    // A value outside the translation row: Start must take only the position from the matrix, so
    // the sprite's own m[1][1] stays 1.
    at.m[1][1] = 9;
    sprite_.Start(at, 1, 2, 3);
    EXPECT_EQ(sprite_.active, 1);
    EXPECT_EQ(sprite_.frame, 0);
    // The offsets are subtracted: 4 - 1, 5 - 2 and 6 - 3 all give 3.
    EXPECT_FLOAT_EQ(sprite_.transform.m[3][0], 3);
    EXPECT_FLOAT_EQ(sprite_.transform.m[3][1], 3);
    EXPECT_FLOAT_EQ(sprite_.transform.m[3][2], 3);
    EXPECT_FLOAT_EQ(sprite_.transform.m[0][0], 2.0f);  // the rest is kept
    EXPECT_FLOAT_EQ(sprite_.transform.m[1][1], 1.0f);
}

TEST_F(EffectSpriteTest, ModesZeroAndTwoGoInactiveAtTheEleventhDraw) {
    for (int mode : {0, 2}) {
        sprite_.Start(gfx::Matrix::Identity(), 0, 0, 0);
        device_.ClearCalls();
        // Each call draws and then raises frame by one, so the draws happen at frames 0 to 10 and
        // the eleventh leaves frame at 11 with the sprite inactive.
        for (int draw = 1; draw <= 11; ++draw) {
            ASSERT_EQ(sprite_.active, 1) << "mode " << mode << " draw " << draw;
            sprite_.DrawByMode(&device_, mode);
        }
        EXPECT_EQ(sprite_.active, 0);
        EXPECT_EQ(sprite_.frame, 11);
        EXPECT_EQ(DrawCount(), 11u);
        const auto draws = scenetest::Draws(device_);
        EXPECT_EQ(draws.back().state.texture0, textures_[mode].get());
        EXPECT_EQ(draws.back().state.alphaBlendEnable, 1u);
    }
}

TEST_F(EffectSpriteTest, DelayedModeOneSpriteIsInvisibleThenAnimatesTwentyOneDraws) {
    sprite_.Start(scenetest::TranslationMatrix(1, 2, 3), 0, 0, 0);
    // A negative frame is a delay that each call counts up without drawing: -30 uses up 30 calls
    // and the next one draws. It has to be set after Start, which sets frame to 0.
    sprite_.frame = -30;
    for (int draw = 0; draw < 30; ++draw) sprite_.DrawByMode(&device_, 1);
    EXPECT_EQ(DrawCount(), 0u);
    EXPECT_EQ(sprite_.frame, 0);
    EXPECT_EQ(sprite_.cellTick, 0);  // the sheet does not step while delayed
    // Mode 1 runs for 21 draws, against eleven in modes 0 and 2.
    for (int draw = 0; draw < 21; ++draw) {
        ASSERT_EQ(sprite_.active, 1) << draw;
        sprite_.DrawByMode(&device_, 1);
    }
    EXPECT_EQ(sprite_.active, 0);
    EXPECT_EQ(DrawCount(), 21u);
    const auto draws = scenetest::Draws(device_);
    EXPECT_EQ(draws.back().state.texture0, textures_[1].get());
    EXPECT_FLOAT_EQ(draws.back().state.world.m[3][2], 3.0f);
}

TEST_F(EffectSpriteTest, SheetStepsEverySecondDrawThroughFiveColumnsAndRows) {
    sprite_.Start(gfx::Matrix::Identity(), 0, 0, 0);
    struct Step {
        int steps;
        float u, v;
    };
    // A step takes two draws and moves u by a quarter. After the fifth column u returns to 0 and v
    // moves on, so step 5 gives (0, 0.25), step 24 the last cell (1, 1), and step 25 wraps to the
    // first.
    const Step table[] = {{1, 0.25f, 0}, {4, 1.0f, 0}, {5, 0, 0.25f}, {24, 1.0f, 1.0f}, {25, 0, 0}};
    int done = 0;
    for (const Step& s : table) {
        while (done < s.steps) {
            // The table needs 50 draws, but the sprite would go inactive after 21.
            sprite_.frame = 0;  // keep it drawing
            sprite_.DrawByMode(&device_, 1);
            sprite_.DrawByMode(&device_, 1);
            ++done;
        }
        EXPECT_FLOAT_EQ(sprite_.cellU, s.u) << s.steps;
        EXPECT_FLOAT_EQ(sprite_.cellV, s.v) << s.steps;
        const auto vertices = ReadVertices(sprite_);
        EXPECT_FLOAT_EQ(vertices[0].u, s.u + 0.25f);
        EXPECT_FLOAT_EQ(vertices[0].v, s.v + 0.25f);
        EXPECT_FLOAT_EQ(vertices[1].u, s.u + 0.25f);
        EXPECT_FLOAT_EQ(vertices[1].v, s.v);
        EXPECT_FLOAT_EQ(vertices[2].u, s.u);
        EXPECT_FLOAT_EQ(vertices[2].v, s.v + 0.25f);
        EXPECT_FLOAT_EQ(vertices[3].u, s.u);
        EXPECT_FLOAT_EQ(vertices[3].v, s.v);
    }
    // One draw more only counts.
    sprite_.DrawByMode(&device_, 1);
    EXPECT_EQ(sprite_.cellTick, 1);
    EXPECT_FLOAT_EQ(sprite_.cellU, 0);
}

TEST_F(EffectSpriteTest, ResetToIdleRestoresTheFirstCell) {
    sprite_.Start(gfx::Matrix::Identity(), 0, 0, 0);
    // Seven draws make three steps and leave one tick over, so cellU and cellTick are both nonzero
    // before the reset.
    for (int i = 0; i < 7; ++i) sprite_.DrawByMode(&device_, 1);
    sprite_.speedX = 1;
    sprite_.speedZ = 2;
    sprite_.ResetToIdle();
    EXPECT_EQ(sprite_.active, 0);
    EXPECT_EQ(sprite_.frame, -1);
    EXPECT_EQ(sprite_.cellTick, 0);
    EXPECT_EQ(sprite_.cellU, 0);
    EXPECT_EQ(sprite_.cellV, 0);
    EXPECT_EQ(sprite_.speedX, 0);
    EXPECT_EQ(sprite_.speedZ, 0);
    const auto vertices = ReadVertices(sprite_);
    // The reset also rewrites the vertex buffer. It gives the corners of the first cell, 0 to
    // 0.25, not the 0 to 1 range the quad was created with.
    const float expected[4][2] = {{0.25f, 0.25f}, {0.25f, 0}, {0, 0.25f}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].u, expected[i][0]);
        EXPECT_FLOAT_EQ(vertices[i].v, expected[i][1]);
    }
}

TEST_F(EffectSpriteTest, DrawUsesTheGivenTextureAndTransform) {
    sprite_.transform = scenetest::TranslationMatrix(-14, 0, -10.5f);
    sprite_.Draw(&device_, textures_[2].get());
    const auto draws = scenetest::Draws(device_);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].state.texture0, textures_[2].get());
    EXPECT_EQ(draws[0].state.world, sprite_.transform);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    EXPECT_EQ(sprite_.frame, -1);  // Draw does not age the sprite
}

TEST_F(EffectSpriteTest, ReleasedSpriteIsNotDrawnButStillAges) {
    EXPECT_EQ(sprite_.Restore(&device_), gfx::kOk);
    sprite_.ReleaseVolatile();
    // Once the mesh has been released Restore cannot bring it back; the sprite has to be created
    // again.
    EXPECT_EQ(sprite_.Restore(&device_), gfx::kFail);
    EXPECT_FALSE(sprite_.mesh);
    sprite_.Start(gfx::Matrix::Identity(), 0, 0, 0);
    for (int i = 0; i < 21; ++i) sprite_.DrawByMode(&device_, 1);
    sprite_.ResetToIdle();
    EXPECT_EQ(DrawCount(), 0u);
}

TEST(EffectList, CreateStopsAtTheFirstFailureKeepingEarlierSprites) {
    gfx::RecordingDevice device;
    const auto quad = StandardQuad();
    CEffectList list;
    ASSERT_EQ(list.Create(&device, quad.data(), 3), gfx::kOk);
    EXPECT_EQ(list.size(), 3u);
    // Each sprite creates a vertex and an index buffer: the fifth creation fails.
    device.SetCreateResult(gfx::kOutOfMemory, 4);
    EXPECT_EQ(list.Create(&device, quad.data(), 5), kCouldNotLoadMedia);
    // Create appends to the list: the three earlier sprites and the two new ones that got both
    // buffers make five. The third new sprite fails at its first buffer and is not kept.
    EXPECT_EQ(list.size(), 5u);
    for (const auto& sprite : list) EXPECT_TRUE(sprite->mesh);
    list.ReleaseContent();
    for (const auto& sprite : list) EXPECT_FALSE(sprite->mesh);
}

}  // namespace
