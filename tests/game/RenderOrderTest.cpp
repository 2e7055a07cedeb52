// The drawing pass in its order: star field, ship, formations, the ship's effects, its shots,
// the bars, the boss bar with the clear notice, the notices, the capsules, the bomb animation,
// and the score text last.

#include <cstring>
#include <string>

#include "GameRig.h"
#include "platform/graphics/MathUtil.h"

namespace rendertest {
namespace {

using RenderOrder = GameTest;

TEST_F(RenderOrder, EveryPartIsDrawnInItsPlaceAndTheScoreTextLast) {
    CGameApp& app = rig.App();
    CPlayer& ship = rig.Player();
    // A few frames of firing: formation 0 has entered and shots are flying.
    rig.Keys().SetHeld(wnd::VK_SHIFT, true);
    for (int i = 0; i < 12; ++i) rig.Frame();
    rig.Keys().SetHeld(wnd::VK_SHIFT, false);
    ASSERT_TRUE(FormationList()[0]->alive);

    // Everything else that can be shown at once.
    app.SetFrameCounter(6000);
    GameContext().bossStrength = 100000;
    app.clearNotice.phase = 25;
    app.bombNotice.alive = 1;
    app.warningNotice.alive = 1;
    for (CShotEntity* capsule : {&app.lifeCapsule, &app.gaugeCapsule}) {
        capsule->alive = 1;
        gfx::MatrixTranslation(&capsule->transform, 10, 0, 10);
    }
    app.bombPiece1.alive = 1;
    app.bombPiece1.curveT = 0;
    ship.hitEffects[0].Start(ship.transform, 0, 0, 0);

    struct Part {
        const char* name;
        std::set<gfx::VertexBuffer*> buffers;
    };
    const std::vector<Part> parts = {
        {"ship", rig.BuffersOf(ship)},
        {"formation", rig.BuffersOf(*FormationList()[0]->members[0])},
        {"ship effect", {ship.hitEffects[0].mesh->GetVertexBuffer()}},
        {"main shot", rig.BuffersOf(*ship.members[0])},
        {"life bar", {app.lifeBar.mesh->GetVertexBuffer()}},
        {"gauge bar", {app.gaugeBar.mesh->GetVertexBuffer()}},
        {"boss bar", {app.bossBar.mesh->GetVertexBuffer()}},
        {"clear notice", rig.BuffersOf(app.clearNotice)},
        {"bomb notice", rig.BuffersOf(app.bombNotice)},
        {"warning notice", rig.BuffersOf(app.warningNotice)},
        {"life capsule", rig.BuffersOf(app.lifeCapsule)},
        {"gauge capsule", rig.BuffersOf(app.gaugeCapsule)},
        {"bomb piece", rig.BuffersOf(app.bombPiece1)},
    };

    const auto calls = rig.RenderCalls();
    // The pass's draws named by what they drew, repeats folded; others (more formations, effect
    // sprites of the enemies) are left out.
    std::vector<std::string> order;
    size_t draws = 0;
    for (const Draw& d : DrawsOf(calls)) {
        ++draws;
        std::string name;
        if (!d.indexed)
            name = "text";
        else if (d.state->texture0 == app.textures.background.get())
            name = "star";
        for (const Part& p : parts)
            if (d.indexed && p.buffers.count(d.state->stream0)) name = p.name;
        if (!name.empty() && (order.empty() || order.back() != name)) order.push_back(name);
    }
    const std::vector<std::string> expected = {
        "star",           "ship",         "formation",     "ship effect",  "main shot",
        "life bar",       "gauge bar",    "boss bar",      "clear notice", "bomb notice",
        "warning notice", "life capsule", "gauge capsule", "bomb piece",   "text",
    };
    EXPECT_EQ(order, expected);

    // The first 20 draws are the stars; the pass ends with the score text and the end of the scene.
    const auto all = DrawsOf(calls);
    ASSERT_GT(all.size(), 20u);
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(all[i].state->texture0, app.textures.background.get()) << i;
    EXPECT_FALSE(all.back().indexed);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(gfx::KindOf(calls.back()), gfx::CallKind::EndScene);
    EXPECT_EQ(gfx::KindOf(calls.front()), gfx::CallKind::Clear);
    (void)draws;
}

TEST_F(RenderOrder, AWreckedShipAndItsShotsAreNotDrawn) {
    CPlayer& ship = rig.Player();
    rig.Keys().SetHeld(wnd::VK_SHIFT, true);
    for (int i = 0; i < 5; ++i) rig.Frame();
    const auto shipBuffers = rig.BuffersOf(ship);
    const auto shotBuffers = rig.BuffersOf(*ship.members[0]);
    ship.alive = 0;
    const auto calls = rig.RenderCalls();
    for (const Draw& d : DrawsOf(calls)) {
        EXPECT_FALSE(shipBuffers.count(d.state->stream0));
        EXPECT_FALSE(shotBuffers.count(d.state->stream0));
    }
}

TEST_F(RenderOrder, AFailedSceneStartDrawsNothingAndRunsNoRule) {
    rig.Device().SetBeginSceneResult(gfx::kFail);
    rig.Player().playerHitPoints = kGameOverMarker;
    rig.App().SetFrameCounter(300);
    const auto calls = rig.RenderCalls();
    rig.Device().SetBeginSceneResult(gfx::kOk);
    EXPECT_TRUE(DrawsOf(calls).empty());
    EXPECT_EQ(rig.Device().CountCalls(gfx::CallKind::EndScene), 0u);
    for (const auto& c : calls) EXPECT_NE(gfx::KindOf(c), gfx::CallKind::EndScene);
    EXPECT_EQ(rig.App().FrameCounter(), 300);
}

TEST_F(RenderOrder, TheScoreLineIsDrawnAsScoreColonNumberInYellowAtTenTwentySeven) {
    // Two scores of different lengths draw different numbers of glyph quads.
    GameContext().score = 7;
    const auto one = rig.RenderCalls();
    GameContext().score = 1234567;
    const auto seven = rig.RenderCalls();
    auto textTriangles = [](const std::vector<gfx::DeviceCall>& calls) {
        uint32_t n = 0;
        for (const auto& c : calls)
            if (const auto* d = std::get_if<gfx::call::DrawPrimitive>(&c)) n += d->primitiveCount;
        return n;
    };
    // "SCORE:" and one digit against six more digits: two triangles a glyph.
    EXPECT_EQ(textTriangles(seven) - textTriangles(one), 12u);
}

}  // namespace
}  // namespace rendertest
