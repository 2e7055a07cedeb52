#pragma once

// The frame timer: one entry point taking a command and answering in seconds. It runs on the
// high-resolution performance counter when the clock has one, otherwise on the millisecond
// clock. While stopped, application time stands still and elapsed time is 0.

#include <cstdint>

#include "platform/window/Clock.h"

enum TimerCommand : int {
    TIMER_RESET = 0,
    TIMER_START = 1,
    TIMER_STOP = 2,
    TIMER_ADVANCE = 3,
    TIMER_GETABSOLUTETIME = 4,
    TIMER_GETAPPTIME = 5,
    TIMER_GETELAPSEDTIME = 6,
};

class CFrameTimer {
public:
    explicit CFrameTimer(wnd::Clock& clock) : clock(clock) {}

    // Runs one command; unknown commands answer -1.0 and change nothing.
    double Query(int command);

private:
    void Initialize();

    wnd::Clock& clock;
    bool initialised = false;
    bool useHighResolutionCounter = false;
    int64_t frequency = 0;
    bool stopped = false;
    // Counter path: raw counter values. Fallback path: seconds.
    int64_t stopCounter = 0, lastElapsedCounter = 0, baseCounter = 0;
    double stopSeconds = 0.0, lastElapsedSeconds = 0.0, baseSeconds = 0.0;
};
