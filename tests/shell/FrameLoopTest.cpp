// The frame loop: the fixed order of a frame, the pacing rule, skipped frames, lost devices and
// the ways the loop ends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "ShellFixture.h"

namespace shelltest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

EventLog FrameLog(int fc) {
    return {"TestCooperativeLevel",
            "timer",
            "timer",
            "Tick fc=" + std::to_string(fc),
            "Render fc=" + std::to_string(fc),
            "Present fc=" + std::to_string(fc + 1)};
}

TEST_F(ShellTest, EveryFrameRunsCheckTimerTickRenderCounterPresentInOrder) {
    CreateAndClearLog();
    EXPECT_EQ(RunFrames(3), 0);

    EventLog expected;
    for (int fc = 0; fc < 3; ++fc) {
        const EventLog frame = FrameLog(fc);
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    // The close after the third frame releases the device and shuts down.
    for (const char* step : {"ReleaseVolatile", "ReleaseContent", "Shutdown"}) expected.push_back(step);
    EXPECT_THAT(log, ElementsAreArray(expected));
    EXPECT_EQ(app->FrameCounter(), 3);
    EXPECT_FALSE(app->GetWindow()->IsAlive());
}

TEST_F(ShellTest, CreateStartsTheTimerThenRestoresStateThenLoadsContent) {
    ASSERT_EQ(app->Create(), gfx::kOk);
    // The timer's start reads the counter before the device exists.
    EXPECT_THAT(log, ElementsAre("timer", "CreateDevice HAL", "RestoreState", "LoadContent"));
    EXPECT_TRUE(app->IsReady());
    EXPECT_TRUE(app->IsActive());
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ShellTest, WindowedBackBufferTakesTheClientAreaAndTheDesktopFormat) {
    adapters.desktop.format = gfx::Format::R5G6B5;
    adapters.modes = {{640, 480, 60, gfx::Format::R5G6B5}};
    CreateAndClearLog();
    const wnd::PresentParameters& pp = app->Parameters();
    EXPECT_TRUE(pp.windowed);
    EXPECT_EQ(pp.backBufferWidth, 480u);
    EXPECT_EQ(pp.backBufferHeight, 360u);
    EXPECT_EQ(pp.backBufferFormat, gfx::Format::R5G6B5);
    EXPECT_EQ(pp.backBufferCount, 1u);
    EXPECT_EQ(pp.swapEffect, wnd::SwapEffect::Discard);
    EXPECT_EQ(pp.deviceWindow, app->GetWindow());
}

// Frame times in milliseconds, with the loop waking at every millisecond (an idle moment each).
std::vector<uint64_t> FrameTimesWithIdleEveryMillisecond(wnd::ManualClock& clock, wnd::HeadlessWindowSystem& windows,
                                                         TestApp& app, int frames) {
    std::vector<uint64_t> times;
    windows.onWait = [&clock](uint32_t) { clock.AdvanceMilliseconds(1); };
    app.SetFrameObserver([&] {
        times.push_back(clock.Milliseconds());
        if (static_cast<int>(times.size()) == frames) windows.PostMessage(app.GetWindow(), wnd::WM_CLOSE, 0, 0);
    });
    app.Run();
    return times;
}

// The last frame's time is kept as a single-precision float, so a frame can come when the
// millisecond clock has moved on by exactly 25 (the stored time rounded down), never fewer.
TEST_F(ShellTest, FramesRunAtTheFirstIdleMomentAfterMoreThan25Milliseconds) {
    CreateAndClearLog();
    const std::vector<uint64_t> times = FrameTimesWithIdleEveryMillisecond(clock, *windows, *app, 200);
    ASSERT_EQ(times.size(), 200u);
    float last = 0.0f;  // the last frame's time in 25 ms units, as the loop keeps it
    for (uint64_t t : times) {
        // Due at t, not yet due a millisecond earlier.
        EXPECT_GT(static_cast<double>(t) * 0.04 - last, 1.0) << t;
        EXPECT_LE(static_cast<double>(t - 1) * 0.04 - last, 1.0) << t;
        last = static_cast<float>(static_cast<double>(t) * 0.04);
    }
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 25u) << i;
        EXPECT_LE(times[i] - times[i - 1], 26u) << i;
    }
    EXPECT_EQ(times.front(), 26u);
}

TEST_F(ShellTest, SleepingUntilTheDeadlineLosesNoTimeAgainstWakingEveryMillisecond) {
    CreateAndClearLog();
    std::vector<uint64_t> slept;
    app->SetFrameObserver([&] {
        slept.push_back(clock.Milliseconds());
        if (slept.size() == 200) windows->PostMessage(app->GetWindow(), wnd::WM_CLOSE, 0, 0);
    });
    app->Run();

    wnd::ManualClock stepClock;
    // A second shell on a clock that is woken every millisecond.
    wnd::Platform platform;
    auto stepWindows = std::make_unique<wnd::HeadlessWindowSystem>(&stepClock);
    wnd::HeadlessWindowSystem* stepRaw = stepWindows.get();
    platform.windows = std::move(stepWindows);
    platform.boxes = std::make_unique<wnd::RecordingMessageBoxes>();
    platform.clock = std::make_unique<LoggingClock>(stepClock, log);
    platform.createGraphics = [] { return std::make_unique<wnd::RecordingGraphicsInterface>(); };
    TestApp stepApp(std::move(platform), log);
    ASSERT_EQ(stepApp.Create(), gfx::kOk);
    EXPECT_EQ(FrameTimesWithIdleEveryMillisecond(stepClock, *stepRaw, stepApp, 200), slept);
}

TEST_F(ShellTest, WaitingMessagesComeBeforeADueFrame) {
    CreateAndClearLog();
    clock.AdvanceMilliseconds(100);  // a frame is due
    windows->PostMessage(app->GetWindow(), wnd::WM_CLOSE, 0, 0);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "TestCooperativeLevel"), 0);
}

TEST_F(ShellTest, ZeroElapsedTimeSkipsTheWholeFrame) {
    CreateAndClearLog();
    app->Timer(TIMER_STOP);  // elapsed time is 0 while stopped
    log.clear();
    int waits = 0;
    windows->onWait = [&](uint32_t timeout) {
        clock.AdvanceMilliseconds(timeout);
        if (++waits == 5) windows->PostMessage(app->GetWindow(), wnd::WM_CLOSE, 0, 0);
    };
    app->Run();
    // Each due frame checks the device and reads the timer (frozen: no counter read), then stops.
    const auto ticks = std::count_if(log.begin(), log.end(), [](const std::string& s) {
        return s.rfind("Tick", 0) == 0 || s.rfind("Render", 0) == 0 || s.rfind("Present", 0) == 0;
    });
    EXPECT_EQ(ticks, 0);
    EXPECT_GE(std::count(log.begin(), log.end(), "TestCooperativeLevel"), 4);
    EXPECT_EQ(app->FrameCounter(), 0);
}

TEST_F(ShellTest, ALostDeviceProducesNoFramesUntilItCanBeReset) {
    CreateAndClearLog();
    Device().inner.SetCooperativeLevel(gfx::kDeviceLost);
    int waits = 0;
    windows->onWait = [&](uint32_t timeout) {
        clock.AdvanceMilliseconds(timeout);
        ++waits;
        if (waits == 4) Device().inner.SetCooperativeLevel(gfx::kDeviceNotReset);
        if (waits == 6) windows->PostMessage(app->GetWindow(), wnd::WM_CLOSE, 0, 0);
    };
    app->Run();
    EXPECT_THAT(log, ElementsAre(
                         // Lost: checked, nothing drawn.
                         "TestCooperativeLevel", "TestCooperativeLevel", "TestCooperativeLevel",
                         // Needs a reset: volatile resources go, the device resets, states come back; no frame.
                         "TestCooperativeLevel", "ReleaseVolatile", "Reset", "RestoreState",
                         // Then frames run again.
                         "TestCooperativeLevel", "timer", "timer", "Tick fc=0", "Render fc=0", "Present fc=1",
                         "ReleaseVolatile", "ReleaseContent", "Shutdown"));
}

TEST_F(ShellTest, AFailedResetClosesTheWindow) {
    CreateAndClearLog();
    Device().inner.SetCooperativeLevel(gfx::kDeviceNotReset);
    Device().inner.SetResetResult(gfx::kFail);
    EXPECT_EQ(app->Run(), 1) << "a failed reset must not end the process as a success";
    EXPECT_THAT(log, ElementsAre("TestCooperativeLevel", "ReleaseVolatile", "Reset", "ReleaseVolatile",
                                 "ReleaseContent", "Shutdown"));
    EXPECT_FALSE(app->GetWindow()->IsAlive());
}

struct StepFailure {
    const char* name;
    bool failTick;
    // The case prints as its name in test logs.
    friend void PrintTo(const StepFailure& c, std::ostream* os) { *os << c.name; }
};

class StepFailureTest : public ShellTest, public ::testing::WithParamInterface<StepFailure> {};

TEST_P(StepFailureTest, AFailingStepEndsTheFrameAndClosesTheWindow) {
    CreateAndClearLog();
    (GetParam().failTick ? app->tickResult : app->renderResult) = gfx::kFail;
    EXPECT_EQ(app->Run(), 1) << "a failed frame must not end the process as a success";
    EventLog expected{"TestCooperativeLevel", "timer", "timer", "Tick fc=0"};
    if (!GetParam().failTick) expected.push_back("Render fc=0");
    for (const char* step : {"ReleaseVolatile", "ReleaseContent", "Shutdown"}) expected.push_back(step);
    EXPECT_THAT(log, ElementsAreArray(expected));
    EXPECT_EQ(app->FrameCounter(), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepFailureTest,
                         ::testing::Values(StepFailure{"Tick", true}, StepFailure{"Render", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, PausedShellRunsNoFramesAndItsTimeStandsStill) {
    CreateAndClearLog();
    app->Pause(true);
    app->Pause(true);
    app->Pause(false);
    EXPECT_FALSE(app->IsActive());  // one pause still holds
    const double before = app->Timer(TIMER_GETAPPTIME);
    clock.AdvanceMilliseconds(500);
    EXPECT_EQ(app->Timer(TIMER_GETAPPTIME), before);
    app->Pause(false);
    EXPECT_TRUE(app->IsActive());
    EXPECT_EQ(app->Timer(TIMER_GETAPPTIME), before);  // the paused half second is not counted
}

TEST_F(ShellTest, AnOpenMenuPausesTheShellUntilItClosesAndItsTimeIsNotCounted) {
    CreateAndClearLog();
    wnd::Window* window = app->GetWindow();
    windows->SendMessage(window, wnd::WM_ENTERMENULOOP, 0, 0);
    EXPECT_FALSE(app->IsActive());
    const double before = app->Timer(TIMER_GETAPPTIME);
    clock.AdvanceMilliseconds(2000);
    EXPECT_EQ(app->Timer(TIMER_GETAPPTIME), before);
    windows->SendMessage(window, wnd::WM_EXITMENULOOP, 0, 0);
    EXPECT_TRUE(app->IsActive());
    EXPECT_EQ(app->Timer(TIMER_GETAPPTIME), before);
    // A pause held elsewhere (the pause key) outlasts the menu.
    app->Pause(true);
    windows->SendMessage(window, wnd::WM_ENTERMENULOOP, 0, 0);
    windows->SendMessage(window, wnd::WM_EXITMENULOOP, 0, 0);
    EXPECT_FALSE(app->IsActive());
    app->Pause(false);
    EXPECT_TRUE(app->IsActive());
}

// A loop inside Tick (the title screen's) takes the window's close: the tick then fails, and
// that is the normal end of the process, status 0; a tick failing with the window open is not.
TEST_F(ShellTest, ATickEndedByTheWindowClosingInsideItEndsWithStatusZero) {
    CreateAndClearLog();
    app->tickResult = gfx::kFail;
    app->duringTick = [this] {
        windows->SendMessage(app->GetWindow(), wnd::WM_CLOSE, 0, 0);
        wnd::Message msg;
        ASSERT_TRUE(windows->PeekMessage(&msg, true));
        ASSERT_EQ(msg.message, wnd::WM_QUIT);
        windows->DestroyWindow(app->GetWindow());
        windows->PostQuitMessage(0);
    };
    EXPECT_EQ(app->Run(), 0);
    EXPECT_FALSE(app->GetWindow()->IsAlive());
}

TEST_F(ShellTest, RunReturnsAtOnceWhenWmQuitIsAlreadyWaiting) {
    CreateAndClearLog();
    windows->PostQuitMessage(7);
    EXPECT_EQ(app->Run(), 7);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace shelltest
