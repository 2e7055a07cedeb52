// The title screen and the game start: every piece of game state reset in one go, the menu
// items, the frame the game starts in, the paced title loop and quitting from the title.

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "scene/GameContext.h"
#include "game/StageTimeline.h"
#include "scene/EntityGroup.h"
#include "support/FreshProcess.h"

namespace {

using gametest::HeadlessGame;

// Create already passes the title once and starts the first game. The tests get back to the title
// by setting the frame counter to -1 and ticking.
class TitleScreenTest : public testsupport::FreshProcessTest {
protected:
    void SetUp() override { ASSERT_EQ(game.Create(), gfx::kOk); }

    // Plays on until the state is far from a fresh start.
    void MessUp() {
        // Fire and left are held for 80 frames and then released, since a key still down would
        // move the ship or fire in the new game and spoil the checks on its start. A failed ASSERT
        // here leaves only MessUp, not the test that called it.
        game.Hold(wnd::VK_SHIFT, true);
        game.Hold(wnd::VK_LEFT, true);
        for (int i = 0; i < 80; ++i) ASSERT_EQ(game.Frame(), gfx::kOk);
        game.Hold(wnd::VK_SHIFT, false);
        game.Hold(wnd::VK_LEFT, false);
        CGameApp& app = *game.app;
        CPlayer& p = game.Player();
        // Play alone need not change each of these fields, so they are set by hand to values a
        // fresh game does not have.
        p.playerHitPoints = 120;
        p.shotLevel = 2;
        p.bombGauge = 300;
        p.bombing = 1;
        p.fireHeld = 1;
        p.phase = 77;
        p.velocityZ = 0.2f;
        for (CEntity* shot : p.twinShots) {
            shot->alive = 1;
            // curveT is reached through CShotEntity, while twinShots holds CEntity pointers; the
            // cast relies on each twin shot being a CShotEntity.
            static_cast<CShotEntity*>(shot)->curveT = 0.5f;
        }
        for (const auto& sprite : p.destroyEffects) {
            sprite->frame = 7;
            sprite->active = 1;
        }
        for (const auto& sprite : p.members[0]->hitEffects) sprite->active = 1;
        GameContext().score = 4321;
        for (CShotEntity* e : {&app.bombPiece1, &app.bombPiece2, &app.bombPiece3}) {
            e->alive = 1;
            e->curveT = 3;
        }
        for (CShotEntity* e : {&app.lifeCapsule, &app.gaugeCapsule, &app.warningNotice, &app.clearNotice}) {
            e->alive = 1;
            e->phase = 33;
        }
        app.clearNotice.groupFrame = 100;
        app.bombNotice.alive = 1;
        app.bombNotice.phase = 12;
    }

    HeadlessGame game;
};

TEST_F(TitleScreenTest, TheFirstGameStartsInTheFrameOfTheSpaceBar) {
    EXPECT_EQ(game.gamesStarted, 1);
    EXPECT_EQ(game.app->FrameCounter(), 0);
    CPlayer& p = game.Player();
    EXPECT_EQ(p.X(), 0.0f);
    EXPECT_EQ(p.Z(), -10.0f);
    EXPECT_EQ(p.alive, 1);
    EXPECT_EQ(p.playerHitPoints, 500);
    EXPECT_EQ(game.app->GetWindow()->GetMenu()->GetItemState(kCommandSendScore), static_cast<int32_t>(wnd::MF_GRAYED));
    // Create leaves the counter at 0 with that count still to be handled, so formation 0 enters in
    // the first frame after it.
    ASSERT_EQ(game.Frame(), gfx::kOk);
    EXPECT_EQ(FormationList()[0]->running, 1);
    EXPECT_EQ(FormationList()[0]->alive, 1);
    EXPECT_EQ(FormationList()[1]->running, 0);
}

TEST_F(TitleScreenTest, AGameOverLeadsThroughTheTitleToAFreshGame) {
    MessUp();
    CGameApp& app = *game.app;
    // The title loop runs inside Tick, which returns only after the next game has started, so the
    // menu has to be read from the atTitle hook. The -1 would remain if the hook never ran.
    int32_t menuDuringTitle = -1;
    game.atTitle = [&] { menuDuringTitle = app.GetWindow()->GetMenu()->GetItemState(kCommandRankingPage); };
    game.titleIterations = 0;
    // A counter of -1 sends the next tick to the title.
    app.SetFrameCounter(-1);
    ASSERT_EQ(app.Tick(), gfx::kOk);

    EXPECT_EQ(game.gamesStarted, 2);
    EXPECT_EQ(menuDuringTitle, static_cast<int32_t>(wnd::MF_ENABLED));
    EXPECT_EQ(app.GetWindow()->GetMenu()->GetItemState(kCommandRankingPage), static_cast<int32_t>(wnd::MF_GRAYED));
    // The rest of the tick ran with the counter at 0: formation 0 entered.
    EXPECT_EQ(app.FrameCounter(), 0);
    EXPECT_EQ(FormationList()[0]->running, 1);
    // Starts at 1 because formation 0 has already entered again in this same tick.
    for (size_t i = 1; i < FormationList().size(); ++i) {
        EXPECT_EQ(FormationList()[i]->running, 0) << i;
        EXPECT_EQ(FormationList()[i]->alive, 0) << i;
        EXPECT_EQ(FormationList()[i]->hitPoints, 500) << i;
    }

    CPlayer& p = game.Player();
    EXPECT_EQ(p.playerHitPoints, 500);
    EXPECT_EQ(p.shotLevel, 0);
    EXPECT_EQ(p.bombGauge, 0.0f);
    EXPECT_EQ(p.bombing, 0);
    EXPECT_EQ(p.fireHeld, 0);
    EXPECT_EQ(p.velocityX, 0.0f);
    EXPECT_EQ(p.alive, 1);
    // The tick that followed the start steered once from (0, -10) with no key held.
    EXPECT_EQ(p.X(), 0.0f);
    EXPECT_EQ(p.Z(), -10.0f);
    for (CEntity* shot : p.twinShots) {
        EXPECT_EQ(shot->alive, 0);
        EXPECT_EQ(static_cast<CShotEntity*>(shot)->curveT, 0.0f);
    }
    for (const auto& sprite : p.destroyEffects) {
        // Destroy effects go back to frame -1, unlike the sparks below, so the two kinds need
        // different resets.
        EXPECT_EQ(sprite->frame, -1);
        EXPECT_EQ(sprite->active, 0);
    }
    // Sparks are stopped with their frame at 0 (not idle).
    for (const auto& sprite : p.members[0]->hitEffects) {
        EXPECT_EQ(sprite->active, 0);
        EXPECT_EQ(sprite->frame, 0);
    }
    EXPECT_EQ(GameContext().score, 0);
    for (const CShotEntity* e : {&app.bombPiece1, &app.bombPiece2, &app.bombPiece3}) {
        EXPECT_EQ(e->alive, 0);
        EXPECT_EQ(e->curveT, 0.0f);
    }
    for (const CShotEntity* e : {&app.lifeCapsule, &app.gaugeCapsule, &app.warningNotice, &app.clearNotice}) {
        EXPECT_EQ(e->alive, 0);
        EXPECT_EQ(e->phase, 0);
    }
    EXPECT_EQ(app.clearNotice.groupFrame, 0);
    // Not part of the reset: the bomb-ready notice keeps its state until the tick changes it.
    EXPECT_EQ(app.bombNotice.alive, 1);
    // These are the values MessUp set. The gauge is back at 0, so no bomb is ready and the rest of
    // the tick does not advance the blink either.
    EXPECT_EQ(app.bombNotice.phase, 12);
}

// Quitting ends the tick with a failure and starts no second game. By then the window and the
// device are gone, and the quit message waits in the queue for the message loop.
TEST_F(TitleScreenTest, ClosingTheWindowOnTheTitleMakesTheTickFail) {
    game.quitAtTitle = true;
    game.titleIterations = 0;
    game.app->SetFrameCounter(-1);
    EXPECT_EQ(game.app->Tick(), gfx::kFail);
    EXPECT_EQ(game.gamesStarted, 1);
    EXPECT_FALSE(game.app->GetWindow()->IsAlive());
    EXPECT_EQ(game.app->GetDevice(), nullptr);
    wnd::Message msg;
    ASSERT_TRUE(game.windows->PeekMessage(&msg, true));
    EXPECT_EQ(msg.message, wnd::WM_QUIT);
}

TEST_F(TitleScreenTest, TheTitleDrawsAtMostOnePictureEvery25MillisecondsAndSleepsBetween) {
    int iterations = 0;
    uint64_t presentsAtStart = 0, startMs = 0;
    // The observer runs once in each pass of the title loop. The first call takes the starting
    // values, so pictures and time from before the title do not count.
    game.app->SetTitleObserver([&] {
        if (++iterations == 1) {
            presentsAtStart = game.device->Stats().presents;
            startMs = game.clock->Milliseconds();
        }
        // Space ends the title at the 41st call, which leaves forty full passes after the first
        // call.
        if (iterations == 41) game.Hold(wnd::VK_SPACE, true);
        return true;
    });
    game.app->SetFrameCounter(-1);
    ASSERT_EQ(game.app->Tick(), gfx::kOk);
    const uint64_t pictures = game.device->Stats().presents - presentsAtStart;
    const uint64_t elapsed = game.clock->Milliseconds() - startMs;
    // Forty iterations without a message: each waits for the next picture instead of spinning.
    EXPECT_EQ(pictures, 40u);
    // Forty pictures have at least 39 full waits of 25 ms between them, which is 975 ms. The upper
    // limit of 1040 ms allows each picture one millisecond more than its 25.
    EXPECT_GE(elapsed, 39u * 25u);
    EXPECT_LE(elapsed, 40u * 26u);
}

}  // namespace
