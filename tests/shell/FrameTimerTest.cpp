// The frame timer's commands, on the high-resolution counter and on the millisecond fallback.

#include <gtest/gtest.h>

#include <ostream>

#include "platform/window/Clock.h"
#include "shell/FrameTimer.h"

namespace {

// One run of the suite: a positive frequency puts the timer on the counter path, zero on the
// millisecond path.
struct ClockKind {
    const char* name;
    int64_t frequency;  // 0: no high-resolution counter
    // The case prints as its name in test logs.
    friend void PrintTo(const ClockKind& c, std::ostream* os) { *os << c.name; }
};

class FrameTimerTest : public ::testing::TestWithParam<ClockKind> {
protected:
    // The clock is at 5 s before the timer starts, so a test can tell time since an origin from
    // absolute time. The timer is built on the clock, which is why the clock member has to be
    // declared first.
    FrameTimerTest() : clock(GetParam().frequency), timer(clock) {
        clock.AdvanceMilliseconds(5000);
        timer.Query(TIMER_START);
    }
    // One tenth of a second as the path measures it (integer counts on the counter path).
    double Tenth() const {
        // The division is done in whole counts before converting: 10,000,000 / 10 = 1,000,000
        // counts, which is 0.1 s again. A frequency not divisible by 10 would give slightly less.
        const int64_t f = GetParam().frequency;
        return f > 0 ? static_cast<double>(f / 10) / static_cast<double>(f) : 0.1;
    }
    wnd::ManualClock clock;
    CFrameTimer timer;
};

TEST_P(FrameTimerTest, ElapsedTimeIsTheIntervalSinceThePreviousQuery) {
    // Result ignored: this query just sets the mark from which the next one measures.
    timer.Query(TIMER_GETELAPSEDTIME);
    clock.AdvanceMilliseconds(40);
    EXPECT_NEAR(timer.Query(TIMER_GETELAPSEDTIME), 0.040, 1e-9);
    EXPECT_EQ(timer.Query(TIMER_GETELAPSEDTIME), 0.0);  // nothing has passed since
    clock.AdvanceMilliseconds(25);
    EXPECT_NEAR(timer.Query(TIMER_GETELAPSEDTIME), 0.025, 1e-9);
}

TEST_P(FrameTimerTest, WithoutAResetApplicationTimeCountsFromTheClocksOrigin) {
    // The clock already stands at 5 s, so equality here means that the start in the fixture did
    // not move the origin.
    EXPECT_DOUBLE_EQ(timer.Query(TIMER_GETAPPTIME), timer.Query(TIMER_GETABSOLUTETIME));
    clock.AdvanceMilliseconds(250);
    EXPECT_DOUBLE_EQ(timer.Query(TIMER_GETAPPTIME), timer.Query(TIMER_GETABSOLUTETIME));
}

TEST_P(FrameTimerTest, ResetMovesTheOriginToNow) {
    clock.AdvanceMilliseconds(300);
    EXPECT_EQ(timer.Query(TIMER_RESET), 0.0);
    EXPECT_EQ(timer.Query(TIMER_GETAPPTIME), 0.0);
    clock.AdvanceMilliseconds(120);
    EXPECT_NEAR(timer.Query(TIMER_GETAPPTIME), 0.120, 1e-9);
}

TEST_P(FrameTimerTest, WhileStoppedTimeStandsStillAndStartShiftsItBack) {
    timer.Query(TIMER_RESET);
    clock.AdvanceMilliseconds(100);
    EXPECT_EQ(timer.Query(TIMER_STOP), 0.0);
    const double frozen = timer.Query(TIMER_GETAPPTIME);
    EXPECT_NEAR(frozen, 0.100, 1e-9);

    // Application time stays at 0.1 s while the clock moves on to 5.8 s. The absolute reading is
    // therefore 5.7 s ahead of it, and the counter path is expected to read one second more.
    clock.AdvanceMilliseconds(700);  // stopped for 0.7 s
    EXPECT_EQ(timer.Query(TIMER_GETAPPTIME), frozen);
    EXPECT_EQ(timer.Query(TIMER_GETELAPSEDTIME), 0.0);
    // Absolute time still reads the clock.
    EXPECT_NEAR(timer.Query(TIMER_GETABSOLUTETIME) - frozen, 5.0 + 0.7 + (GetParam().frequency > 0 ? 1.0 : 0.0), 1e-6);

    EXPECT_EQ(timer.Query(TIMER_START), 0.0);
    EXPECT_NEAR(timer.Query(TIMER_GETAPPTIME), frozen, 1e-9);  // the 0.7 s are not counted
    EXPECT_EQ(timer.Query(TIMER_GETELAPSEDTIME), 0.0);         // start set the last query to now
    clock.AdvanceMilliseconds(50);
    EXPECT_NEAR(timer.Query(TIMER_GETAPPTIME), frozen + 0.050, 1e-9);
}

TEST_P(FrameTimerTest, AdvanceMovesAFrozenClockOnByATenthPerCall) {
    timer.Query(TIMER_RESET);
    clock.AdvanceMilliseconds(200);
    timer.Query(TIMER_STOP);
    const double frozen = timer.Query(TIMER_GETAPPTIME);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(timer.Query(TIMER_ADVANCE), 0.0);
        EXPECT_NEAR(timer.Query(TIMER_GETAPPTIME), frozen + i * Tenth(), 1e-12) << i;
    }
    // The elapsed query sees the advances once.
    EXPECT_NEAR(timer.Query(TIMER_GETELAPSEDTIME), 3 * Tenth(), 1e-12);
    EXPECT_EQ(timer.Query(TIMER_GETELAPSEDTIME), 0.0);
}

TEST_P(FrameTimerTest, UnknownCommandsAnswerMinusOneAndChangeNothing) {
    timer.Query(TIMER_RESET);
    clock.AdvanceMilliseconds(100);
    timer.Query(TIMER_STOP);
    for (int command : {-1, 7, 8, 1000}) {
        EXPECT_EQ(timer.Query(command), -1.0) << command;
    }
    // Had one of the unknown commands restarted the timer, the second reading would be 0.2 s.
    EXPECT_NEAR(timer.Query(TIMER_GETAPPTIME), 0.100, 1e-9);  // still stopped at 0.1 s
    clock.AdvanceMilliseconds(100);
    EXPECT_NEAR(timer.Query(TIMER_GETAPPTIME), 0.100, 1e-9);
}

// 1,000,003 / 10 is cut to 100,000 counts, so one advance is about 0.0999997 s. A timer that
// simply added 0.1 would fail here.
TEST(FrameTimerCounterTest, AdvanceOnTheCounterPathIsATenthOfTheFrequencyInWholeCounts) {
    wnd::ManualClock clock(1'000'003);  // not divisible by 10
    CFrameTimer timer(clock);
    timer.Query(TIMER_RESET);
    clock.AdvanceMilliseconds(10);
    timer.Query(TIMER_STOP);
    const double before = timer.Query(TIMER_GETAPPTIME);
    timer.Query(TIMER_ADVANCE);
    EXPECT_DOUBLE_EQ(timer.Query(TIMER_GETAPPTIME) - before, 100000.0 / 1000003.0);
}

// The returned name becomes the suffix of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Clocks, FrameTimerTest,
                         ::testing::Values(ClockKind{"Counter", 10'000'000}, ClockKind{"Milliseconds", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
