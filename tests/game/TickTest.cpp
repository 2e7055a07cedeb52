// The frame tick's rules around the steering: the bomb trigger and its notice, the score while
// bombing, the aim position, a ship that is not alive, and the invincible option.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GameHarness.h"
#include "scene/GameContext.h"
#include "game/StageTimeline.h"
#include "scene/EntityGroup.h"
#include "support/FreshProcess.h"

namespace {

using gametest::HeadlessGame;

// Create returns with a first game already running, the counter at 0 and the ship alive, so a test
// can change the state and tick at once.
class TickTest : public testsupport::FreshProcessTest {
protected:
    void SetUp() override { ASSERT_EQ(game.Create(), gfx::kOk); }
    HeadlessGame game;
};

// All cases run in one game, so each sets every field the launch depends on before its single
// tick.
TEST_F(TickTest, SpaceLaunchesABombOnlyWhenTheGaugeIsFullAtLevelTwoAndNoneRuns) {
    struct Case {
        float gauge;
        int32_t level;
        int32_t bombing;
        bool launches;
    };
    // Both limits are strict. A gauge of 451 launches and exactly 450 does not, while 450.5 does,
    // so the gauge must be compared as a float without rounding. Level 1 or a running bomb blocks
    // the launch even at 500.
    const Case cases[] = {
        {451, 2, 0, true}, {450, 2, 0, false}, {500, 1, 0, false}, {500, 2, 1, false}, {450.5f, 2, 0, true},
    };
    for (const Case& c : cases) {
        CPlayer& p = game.Player();
        CGameApp& app = *game.app;
        p.bombGauge = c.gauge;
        p.shotLevel = c.level;
        p.bombing = c.bombing;
        p.phase = 9;
        app.bombPiece1.alive = 0;
        app.bombNotice.alive = 0;
        app.bombNotice.phase = 5;
        game.Hold(wnd::VK_SPACE, true);
        ASSERT_EQ(app.Tick(), gfx::kOk);
        game.Hold(wnd::VK_SPACE, false);
        EXPECT_EQ(app.bombPiece1.alive, c.launches ? 1 : 0) << c.gauge << "/" << c.level << "/" << c.bombing;
        EXPECT_EQ(p.bombing, c.launches ? 1 : c.bombing) << c.gauge;
        // In the launching cases the phase goes from 5 to 6, inside the visible part of the blink,
        // so a 0 here means the launch hides the notice in the same tick.
        EXPECT_EQ(app.bombNotice.alive, 0) << "the notice is hidden at once";
        // The notice's blink counter runs only while a bomb is ready.
        const bool ready = c.gauge > 450 && c.level > 1 && c.bombing == 0;
        EXPECT_EQ(app.bombNotice.phase, ready ? 6 : 5) << c.gauge;
        p.bombing = 0;
    }
}

// The gauge and level are set again before each tick, so the bomb stays ready for all 82 frames,
// which are two periods of 40 and two frames more.
TEST_F(TickTest, TheBombNoticeBlinksTwentyFramesOnAndTwentyOff) {
    CPlayer& p = game.Player();
    CGameApp& app = *game.app;
    app.bombNotice.phase = 0;
    std::vector<int32_t> alive;
    for (int i = 0; i < 82; ++i) {
        p.bombGauge = 500;
        p.shotLevel = 2;
        ASSERT_EQ(app.Tick(), gfx::kOk);
        alive.push_back(app.bombNotice.alive);
    }
    for (int i = 0; i < 82; ++i) {
        // Phase after frame i: i + 1 up to 39, then 40 restarts it at 0 (keeping the state).
        const int phase = (i + 1) % 40;
        // Frames 0 to 18 have phases 1 to 19 and show the notice; frames 19 to 38 have phases 20
        // to 39 and hide it. Frame 39 is the first with phase 0 and repeats frame 38, so the index
        // i - 1 is never negative.
        const int32_t want = phase == 0 ? alive[static_cast<size_t>(i) - 1] : (phase < 20 ? 1 : 0);
        EXPECT_EQ(alive[static_cast<size_t>(i)], want) << "frame " << i;
    }
}

TEST_F(TickTest, ABombAddsTwoPointsAFrame) {
    CPlayer& p = game.Player();
    p.bombing = 1;
    p.phase = 0;
    p.bombGauge = 500;
    p.shotLevel = 2;
    GameContext().score = 0;
    // Nothing is in play and nothing enters at this count, so no hit scores meanwhile.
    FormationList()[0]->running = 0;
    game.app->SetFrameCounter(50);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(game.app->Tick(), gfx::kOk);
    // Five ticks at two points each.
    EXPECT_EQ(GameContext().score, 10);
}

// The ship's Y of 4 must reach neither the aim nor the rebuilt matrix, which keeps only x and z.
TEST_F(TickTest, TheAimIsPublishedAndTheShipLosesItsRotation) {
    CPlayer& p = game.Player();
    p.transform.m[0][0] = 0.5f;
    p.transform.m[2][1] = 0.25f;
    p.X() = 2.5f;
    p.Y() = 4;
    p.Z() = -3;
    ASSERT_EQ(game.app->Tick(), gfx::kOk);
    EXPECT_EQ(GameContext().aimPosition.x, 2.5f);
    EXPECT_EQ(GameContext().aimPosition.y, 0.0f);
    EXPECT_EQ(GameContext().aimPosition.z, -3.0f);
    gfx::Matrix want;
    want.m[3][0] = 2.5f;
    want.m[3][2] = -3;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(p.transform.m[r][c], want.m[r][c]) << r << "," << c;
}

TEST_F(TickTest, AShipThatIsNotAliveStopsSteeringButTheStageGoesOn) {
    CPlayer& p = game.Player();
    CGameApp& app = *game.app;
    p.alive = 0;
    p.velocityX = 0;
    game.Hold(wnd::VK_LEFT, true);
    game.Hold(wnd::VK_SHIFT, true);
    const float starZ = app.starField[0].transform.m[3][2];
    // A marker the tick would overwrite if it still published the aim for a dead ship.
    GameContext().aimPosition = gfx::Vector3{7, 0, 7};
    // A scheduled count, so this tick must also bring in formation 1.
    app.SetFrameCounter(70);
    ASSERT_EQ(app.Tick(), gfx::kOk);
    EXPECT_EQ(p.velocityX, 0.0f);
    EXPECT_EQ(p.X(), 0.0f);
    EXPECT_EQ(p.fireHeld, 0);
    EXPECT_EQ(GameContext().aimPosition.x, 7.0f);
    EXPECT_NE(app.starField[0].transform.m[3][2], starZ);
    EXPECT_EQ(FormationList()[1]->running, 1);
}

TEST_F(TickTest, SteeringRunsOnTheRealShip) {
    game.Hold(wnd::VK_LEFT, true);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(game.Frame(), gfx::kOk);
    // The exact value SteeringTest gets for a bare entity in its eighth frame, so the rest of the
    // frame must not disturb the velocity.
    EXPECT_EQ(game.Player().velocityX, -0.4f);
    EXPECT_LT(game.Player().X(), 0.0f);
}

using TickInvincibleTest = testsupport::FreshProcessTest;

// The option is passed to the constructor, so this fixture holds no game and the loop builds one
// for each setting.
TEST_F(TickInvincibleTest, TheInvincibleOptionRestoresHitPointsAfterEveryTick) {
    for (bool invincible : {false, true}) {
        CGameOptions options = gametest::Silent();
        options.invincible = invincible;
        HeadlessGame game(options);
        ASSERT_EQ(game.Create(), gfx::kOk);
        // Park the ship on formation 0's first member: contact costs 10 a frame.
        for (int i = 0; i < 40; ++i) ASSERT_EQ(game.Frame(), gfx::kOk);
        CEntity* enemy = FormationList()[0]->Members()[0];
        enemy->alive = 1;
        int32_t lowest = 500;
        for (int i = 0; i < 5; ++i) {
            // The enemy may move during a tick, so the ship is put back on it before each one.
            game.Player().X() = enemy->X();
            game.Player().Z() = enemy->Z();
            ASSERT_EQ(game.app->Tick(), gfx::kOk);
            // The minimum starts at the full 500 and can only fall, so it stays there only if each
            // tick ends with full hit points.
            lowest = std::min(lowest, game.Player().playerHitPoints);
        }
        if (invincible)
            EXPECT_EQ(lowest, 500);
        else
            EXPECT_LT(lowest, 500);
    }
}

}  // namespace
