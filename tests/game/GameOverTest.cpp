// Game over: once the ship's explosion has finished, the best score is kept, the music stops and
// the title screen follows; holding space through it starts the next game at once.

#include "GameRig.h"

namespace rendertest {
namespace {

using GameOver = GameTest;

TEST_F(GameOver, TheMarkerRaisesTheBestScoreOnlyWhenTheScoreIsHigher) {
    struct Case {
        int32_t best, score, bestAfter;
    };
    for (const Case& c : {Case{1000, 1234, 1234}, Case{1234, 1234, 1234}, Case{2000, 1234, 2000}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.score);
        rig.NewGame();
        BestScore() = c.best;
        GameContext().score = c.score;
        rig.Player().playerHitPoints = kGameOverMarker;
        rig.App().Render();
        EXPECT_EQ(BestScore(), c.bestAfter);
        EXPECT_EQ(rig.App().FrameCounter(), -2);
    }
}

TEST_F(GameOver, HitPointsAboveTheMarkerGoOnPlaying) {
    BestScore() = 0;
    GameContext().score = 500;
    for (int32_t hitPoints : {kGameOverMarker + 1, -10, 0, 500}) {
        rig.Player().playerHitPoints = hitPoints;
        rig.App().SetFrameCounter(300);
        rig.App().Render();
        EXPECT_EQ(rig.App().FrameCounter(), 300) << hitPoints;
    }
    EXPECT_EQ(BestScore(), 0);
}

TEST_F(GameOver, TheEndingDoesNotRaiseTheBestScore) {
    BestScore() = 10;
    GameContext().score = 99999;
    rig.App().SetFrameCounter(-6);
    for (int i = 0; i < 5; ++i) rig.Frame();
    EXPECT_EQ(BestScore(), 10);
}

// The ship is wrecked by enemy fire; space is held all along, so the title screen that follows
// the game over starts the next game on its first iteration, before its picture is drawn.
TEST_F(GameOver, AWreckedShipLeadsToTheTitleAndHeldSpaceStartsTheNextGameAtOnce) {
    int titleIterations = 0;
    rig.App().SetTitleObserver([&] {
        ++titleIterations;
        return true;
    });
    // Firing all along earns points to keep.
    rig.Keys().SetHeld(wnd::VK_SPACE, true);
    rig.Keys().SetHeld(wnd::VK_SHIFT, true);
    BestScore() = 0;
    rig.Player().playerHitPoints = 1;

    int32_t scoreAtEnd = -1;
    for (int frame = 0; frame < 4000 && scoreAtEnd < 0; ++frame) {
        rig.Frame();
        if (rig.App().FrameCounter() == -1) scoreAtEnd = GameContext().score;
    }
    ASSERT_GE(scoreAtEnd, 0) << "the ship was never wrecked";
    EXPECT_GT(scoreAtEnd, 0);
    EXPECT_EQ(BestScore(), scoreAtEnd);

    rig.Device().ClearCalls();
    rig.Frame();
    EXPECT_EQ(titleIterations, 1);
    // The title picture was never drawn: the next game's first frame was.
    EXPECT_EQ(rig.Device().CountCalls(gfx::CallKind::Present), 0u);
    EXPECT_EQ(rig.App().FrameCounter(), 1);
    EXPECT_EQ(GameContext().score, 0);
    EXPECT_EQ(rig.Player().playerHitPoints, 500);
    EXPECT_EQ(BestScore(), scoreAtEnd);
}

}  // namespace
}  // namespace rendertest
