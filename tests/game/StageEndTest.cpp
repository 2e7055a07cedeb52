// The end of the stage: the warning before the boss, the 220-frame bonus once the boss is
// beaten, and the ending counter that lets the last formation enter once.

#include "GameRig.h"
#include "game/StageTable.h"

namespace rendertest {
namespace {

bool DrawnIn(const std::vector<gfx::DeviceCall>& calls, const std::set<gfx::VertexBuffer*>& buffers, float x, float y,
             float z) {
    for (const Draw& d : DrawsOf(calls))
        if (d.indexed && buffers.count(d.state->stream0)) {
            EXPECT_FLOAT_EQ(d.state->world.m[3][0], x);
            EXPECT_FLOAT_EQ(d.state->world.m[3][1], y);
            EXPECT_FLOAT_EQ(d.state->world.m[3][2], z);
            return true;
        }
    return false;
}

using StageEnd = GameTest;

TEST_F(StageEnd, TheWarningCountsOnlyStrictlyBetween5250And5450) {
    struct Case {
        int32_t frameCounter;
        int32_t phaseAfter;
    };
    for (const Case& c : {Case{5250, 7}, Case{5251, 8}, Case{5449, 8}, Case{5450, 7}, Case{100, 7}, Case{-4, 7}}) {
        SCOPED_TRACE(c.frameCounter);
        rig.App().warningNotice.phase = 7;
        rig.App().SetFrameCounter(c.frameCounter);
        rig.App().Render();
        EXPECT_EQ(rig.App().warningNotice.phase, c.phaseAfter);
    }
}

TEST_F(StageEnd, TheWarningBlinksNineteenFramesShownAndIsDrawnWheneverShown) {
    CShotEntity& notice = rig.App().warningNotice;
    const auto buffers = rig.BuffersOf(notice);
    rig.App().SetFrameCounter(5251);
    std::vector<bool> shown;
    for (int i = 0; i < 199; ++i) {  // the whole window: 5251 to 5449
        const auto calls = rig.RenderCalls();
        rig.Step();
        shown.push_back(DrawnIn(calls, buffers, 3, 10, -1));
        ASSERT_EQ(shown.back(), notice.alive != 0) << i;
    }
    EXPECT_EQ(rig.App().FrameCounter(), 5450);
    // Counts 1 to 19 shown, 20 to 39 hidden, 40 restarts the count and keeps the notice hidden.
    for (int i = 0; i < 199; ++i) {
        const int count = i % 40 + 1;
        EXPECT_EQ(shown[i], count < 20) << "frame " << i << " count " << count;
    }
    // Outside the window the count stands still, and a shown notice is still drawn.
    notice.alive = 1;
    rig.App().SetFrameCounter(6000);
    EXPECT_TRUE(DrawnIn(rig.RenderCalls(), buffers, 3, 10, -1));
    EXPECT_EQ(notice.phase, 39);
}

TEST_F(StageEnd, TheBonusAddsExactly11000In220FramesThenTheEndingBegins) {
    CShotEntity& clear = rig.App().clearNotice;
    const auto buffers = rig.BuffersOf(clear);
    rig.App().SetFrameCounter(6000);
    GameContext().bossStrength = 164999;
    GameContext().score = 1000;

    std::vector<bool> shown;
    for (int i = 0; i < 220; ++i) {
        const auto calls = rig.RenderCalls();
        rig.Step();
        shown.push_back(DrawnIn(calls, buffers, 3, 10, -1));
    }
    EXPECT_EQ(GameContext().score, 12000);
    EXPECT_EQ(clear.groupFrame, 220);
    EXPECT_EQ(rig.App().FrameCounter(), 6220);
    // Hidden for counts 1 to 19, shown for 20 to 39 and on the restart at 40.
    for (int i = 0; i < 220; ++i) {
        const int count = i % 40 + 1;
        EXPECT_EQ(shown[i], count >= 20) << "frame " << i;
    }

    // The next drawing pass switches to the ending and hides the notice.
    const auto calls = rig.RenderCalls();
    EXPECT_EQ(rig.App().FrameCounter(), -6);
    EXPECT_FALSE(clear.alive);
    EXPECT_FALSE(DrawnIn(calls, buffers, 3, 10, -1));
    EXPECT_EQ(GameContext().score, 12000);
}

TEST_F(StageEnd, NoBonusWhileTheBossIsAtOrAboveTheThreshold) {
    rig.App().SetFrameCounter(6000);
    GameContext().bossStrength = 165000;
    GameContext().score = 0;
    for (int i = 0; i < 10; ++i) rig.DrawFrame();
    EXPECT_EQ(GameContext().score, 0);
    EXPECT_EQ(rig.App().clearNotice.groupFrame, 0);
}

TEST_F(StageEnd, TheEndingCounterHoldsEveryValueFromMinus5ToMinus3AtMinus5) {
    struct Case {
        int32_t before, after;
    };
    for (const Case& c : {Case{-6, -6}, Case{-5, -5}, Case{-4, -5}, Case{-3, -5}, Case{-2, -2}, Case{-7, -7}}) {
        SCOPED_TRACE(c.before);
        rig.App().SetFrameCounter(c.before);
        rig.App().Render();
        EXPECT_EQ(rig.App().FrameCounter(), c.after);
    }
}

TEST_F(StageEnd, TheTickSeesMinus5OnceSoTheLastFormationEntersOnceThenMinus4ForEver) {
    CFormation* last = FormationList().back();
    ASSERT_EQ(FormationList().size(), kStageFormationCount);
    // Every formation before the last one has entered, as in a whole stage.
    rig.Stage().ResetCursors();
    for (size_t i = 0; i < kEndingIndex; ++i) {
        rig.Stage().ActivateDue(stage::kTable[i].entersAt);
        rig.Stage().ShowDue(stage::kTable[i].entersAt);
    }
    ASSERT_FALSE(last->running);

    rig.App().SetFrameCounter(6000);
    GameContext().bossStrength = 0;
    rig.App().clearNotice.groupFrame = 220;
    rig.DrawFrame();  // the bonus is over: -6, stepped to -5
    std::vector<int32_t> seenByTick;
    for (int i = 0; i < 6; ++i) {
        seenByTick.push_back(rig.App().FrameCounter());
        rig.Frame();
        if (i == 0) {
            EXPECT_TRUE(last->running);
            EXPECT_TRUE(last->alive);
        }
    }
    EXPECT_EQ(seenByTick, (std::vector<int32_t>{-5, -4, -4, -4, -4, -4}));
}

}  // namespace
}  // namespace rendertest
