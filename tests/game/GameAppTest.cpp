// The game application around the frame: what construction sets, the devices it accepts, the
// states RestoreState leaves, and the release at the window's close.

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "scene/GameContext.h"
#include "game/StageTimeline.h"
#include "platform/graphics/MathUtil.h"
#include "scene/EntityStore.h"
#include "support/FreshProcess.h"
#include "text/BitmapFont.h"

namespace {

using gametest::HeadlessGame;
using GameAppTest = testsupport::FreshProcessTest;

TEST_F(GameAppTest, ConstructionSetsTheTitleTheDepthBufferAndTheScoreState) {
    // A value other than 0 is planted before the game is built, so the 0 expected below can only
    // come from construction and not from an untouched counter.
    BestScore() = 77;
    HeadlessGame game;
    CGameApp& app = *game.app;
    EXPECT_EQ(app.FrameCounter(), 0);
    EXPECT_EQ(BestScore(), 0);
    EXPECT_EQ(GameContext().sound, app.sound.get());
    ASSERT_NE(app.font, nullptr);
    EXPECT_STREQ(app.font->fontName, "Arial");
    EXPECT_EQ(app.font->fontHeight, 12u);
    EXPECT_EQ(app.font->fontFlags, CBitmapFont::kBold);
    EXPECT_NE(app.Stage(), nullptr);
    EXPECT_EQ(app.Player(), nullptr);
    EXPECT_EQ(app.scoreDialog.entryHomePage, "http://");
    // Create comes after the checks above because they cover what the constructor alone leaves,
    // such as the player still being null. The title is read from the window, so it has to wait
    // until here.
    ASSERT_EQ(game.Create(), gfx::kOk);
    EXPECT_EQ(app.GetWindow()->Title(), "Helixmere");
}

// The game is only constructed, not created: AcceptDevice judges the caps and behaviour it is
// handed. The format stays the same throughout, so the result depends on those two values alone.
TEST_F(GameAppTest, DevicesWithHardwareVerticesNeedDirectionalLights) {
    HeadlessGame game;
    struct Case {
        uint32_t behaviour;
        uint32_t vertexCaps;
        bool accepted;
    };
    // Bit 0x08 of the caps decides for behaviours 0x40 and 0x80. The caps 0x07 set each lower bit
    // but not that one and are still refused, while 0x20 passes with or without it.
    const Case cases[] = {
        {0x20, 0, true},  // software vertex processing
        {0x40, 0x08, true}, {0x40, 0, false}, {0x80, 0x08, true}, {0x80, 0x07, false}, {0x20, 0x08, true},
    };
    for (const Case& c : cases) {
        gfx::Caps caps;
        caps.vertexProcessingCaps = c.vertexCaps;
        EXPECT_EQ(game.app->AcceptDevice(caps, c.behaviour, gfx::Format::X8R8G8B8), c.accepted ? gfx::kOk : gfx::kFail)
            << std::hex << c.behaviour << "/" << c.vertexCaps;
    }
}

TEST_F(GameAppTest, RestoreStateLeavesTheTitleViewAndTheSceneStates) {
    HeadlessGame game;
    ASSERT_EQ(game.Create(), gfx::kOk);
    ASSERT_EQ(game.app->RestoreState(), gfx::kOk);
    // The harness fills in the device pointer when the game makes its device, so it must not be
    // followed before Create has succeeded.
    const gfx::DeviceState& s = game.device->State();
    using RS = gfx::RenderState;
    EXPECT_EQ(s.Rs(static_cast<uint32_t>(RS::DitherEnable)), 0u);
    EXPECT_EQ(s.Rs(static_cast<uint32_t>(RS::SpecularEnable)), 0u);
    EXPECT_EQ(s.Rs(static_cast<uint32_t>(RS::ZEnable)), 1u);
    // Each channel is 0x44, or 68 of 255, a grey of about 27 percent.
    EXPECT_EQ(s.Rs(static_cast<uint32_t>(RS::Ambient)), 0x444444u);
    EXPECT_EQ(s.Rs(static_cast<uint32_t>(RS::NormalizeNormals)), 1u);
    EXPECT_EQ(s.Rs(static_cast<uint32_t>(RS::AlphaBlendEnable)), 1u);
    // With this pair of factors a pixel of alpha 0.25 gives a quarter of its own colour and keeps
    // three quarters of what is already drawn.
    EXPECT_EQ(s.Rs(static_cast<uint32_t>(RS::SrcBlend)), static_cast<uint32_t>(gfx::BlendSrcAlpha));
    EXPECT_EQ(s.Rs(static_cast<uint32_t>(RS::DestBlend)), static_cast<uint32_t>(gfx::BlendInvSrcAlpha));
    EXPECT_EQ(s.Rs(static_cast<uint32_t>(RS::AlphaTestEnable)), 0u);
    EXPECT_EQ(s.Rs(static_cast<uint32_t>(RS::Lighting)), 1u);
    EXPECT_EQ(s.Tss(0, gfx::TextureStageState::ColorOp), static_cast<uint32_t>(gfx::TopModulate));
    EXPECT_EQ(s.Tss(0, gfx::TextureStageState::ColorArg1), static_cast<uint32_t>(gfx::TaTexture));
    EXPECT_EQ(s.Tss(0, gfx::TextureStageState::ColorArg2), static_cast<uint32_t>(gfx::TaDiffuse));
    EXPECT_EQ(s.Tss(0, gfx::TextureStageState::MinFilter), static_cast<uint32_t>(gfx::TexFilterLinear));
    EXPECT_EQ(s.Tss(0, gfx::TextureStageState::MagFilter), static_cast<uint32_t>(gfx::TexFilterLinear));

    // The eye looks straight down the y axis, so up has to be another axis: with y as up the cross
    // product in the look-at matrix would be zero.
    const gfx::Vector3 eye{0, 30, 0}, at{0, 0, 0}, up{0, 0, 1};
    gfx::Matrix view, projection;
    gfx::MatrixLookAtLH(&view, &eye, &at, &up);
    // The angle is pi / 4, or 45 degrees, and the aspect is 4:3. The origin, 30 units from the
    // eye, lies between the planes at 1 and 100.
    gfx::MatrixPerspectiveFovLH(&projection, 0.7853982f, 480.0f / 360.0f, 1, 100);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The comparison is exact, without a tolerance, so the expected matrices must be built
            // from the very same arguments.
            EXPECT_EQ(s.View().m[r][c], view.m[r][c]);
            EXPECT_EQ(s.Projection().m[r][c], projection.m[r][c]);
        }
    EXPECT_EQ(s.CurrentMaterial().diffuse.r, 1.0f);
    EXPECT_EQ(s.CurrentMaterial().ambient.a, 1.0f);
    EXPECT_EQ(s.LightAt(0).type, gfx::LightType::Directional);
    EXPECT_EQ(s.LightAt(0).direction.y, -1.0f);
    EXPECT_TRUE(s.LightEnabled(0));
}

TEST_F(GameAppTest, ClosingTheWindowReleasesTheContentAndShutsDown) {
    HeadlessGame game;
    ASSERT_EQ(game.Create(), gfx::kOk);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(game.Frame(), gfx::kOk);
    // The close message is queued before Run, because the test gets control back only when Run
    // returns.
    game.windows->PostMessage(game.app->GetWindow(), wnd::WM_CLOSE, 0, 0);
    EXPECT_EQ(game.app->Run(), 0);
    // The application object outlives its content, so the checks go through it. The harness's own
    // device pointer is not cleared on release and must not be used here.
    EXPECT_EQ(game.app->GetDevice(), nullptr);
    EXPECT_EQ(game.app->Stage(), nullptr);
    EXPECT_EQ(game.app->font, nullptr);
    EXPECT_TRUE(game.app->starField.empty());
    // The prototypes' frame trees are gone, the animated boss parts' are not theirs to destroy.
    ASSERT_FALSE(PrototypeList().empty());
    // The list itself survives the shutdown. Without the check that it is not empty, this loop
    // could pass without looking at a single prototype.
    for (const CEntity* prototype : PrototypeList()) {
        if (prototype->kind != EntityKind::Animated) {
            EXPECT_EQ(prototype->child, nullptr);
        }
    }
}

}  // namespace
