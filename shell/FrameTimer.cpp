/*
 * Answers timer commands from one of two clocks, chosen on the first query and kept from then on.
 * Both paths follow the same scheme: a base mark for application time, a last mark for elapsed
 * time and a stop mark that replaces the clock reading while it is non-zero. Reset should come
 * before application time is read, because the base starts at zero.
 */
#include "shell/FrameTimer.h"

void CFrameTimer::Initialize() {
    initialised = true;
    int64_t f = 0;
    // A frequency that is not positive is refused because it later serves as a divisor; the
    // millisecond clock is then used.
    if (clock.QueryPerformanceFrequency(&f) && f > 0) {
        useHighResolutionCounter = true;
        frequency = f;
    }
}

double CFrameTimer::Query(int command) {
    if (!initialised) Initialize();
    if (command < TIMER_RESET || command > TIMER_GETELAPSEDTIME) return -1.0;

    // The clock is read fresh for start and absolute time, and whenever time is not frozen.
    const bool readClock = command == TIMER_START || command == TIMER_GETABSOLUTETIME;

    if (useHighResolutionCounter) {
        // While stopped, now is the stop mark, so application time holds still and a second stop
        // keeps the first stop's time.
        const int64_t now = (stopCounter != 0 && !readClock) ? stopCounter : clock.QueryPerformanceCounter();
        const double f = static_cast<double>(frequency);
        switch (command) {
            case TIMER_RESET:
                baseCounter = now;
                lastElapsedCounter = now;
                stopCounter = 0;
                stopped = false;
                return 0.0;
            case TIMER_START:
                // Moves the base forward by the length of the pause. With base 1000, stop 5000 and
                // start 8000 the base becomes 4000, so application time resumes at 4000 counts,
                // where it stopped.
                if (stopped) baseCounter += now - stopCounter;
                stopCounter = 0;
                lastElapsedCounter = now;
                stopped = false;
                return 0.0;
            case TIMER_STOP:
                stopCounter = now;
                lastElapsedCounter = now;
                stopped = true;
                return 0.0;
            // While stopped, this steps frozen time by a tenth of a second, and the next elapsed
            // query reports that step.
            case TIMER_ADVANCE: stopCounter += frequency / 10; return 0.0;
            case TIMER_GETABSOLUTETIME: return static_cast<double>(now) / f;
            case TIMER_GETAPPTIME: return static_cast<double>(now - baseCounter) / f;
            case TIMER_GETELAPSEDTIME: {
                const double elapsed = static_cast<double>(now - lastElapsedCounter) / f;
                // Reading consumes the interval, so two callers in one frame would split it
                // between them.
                lastElapsedCounter = now;
                return elapsed;
            }
        }
        return -1.0;
    }

    // Same logic in seconds, with a resolution of one millisecond.
    const double now =
        (stopSeconds != 0.0 && !readClock) ? stopSeconds : static_cast<double>(clock.Milliseconds()) * 0.001;
    switch (command) {
        case TIMER_RESET:
            baseSeconds = now;
            lastElapsedSeconds = now;
            stopSeconds = 0.0;
            stopped = false;
            return 0.0;
        case TIMER_START:
            if (stopped) baseSeconds += now - stopSeconds;
            stopSeconds = 0.0;
            lastElapsedSeconds = now;
            stopped = false;
            return 0.0;
        case TIMER_STOP:
            stopSeconds = now;
            lastElapsedSeconds = now;
            stopped = true;
            return 0.0;
        case TIMER_ADVANCE: stopSeconds += 0.1; return 0.0;
        case TIMER_GETABSOLUTETIME: return now;
        case TIMER_GETAPPTIME: return now - baseSeconds;
        case TIMER_GETELAPSEDTIME: {
            const double elapsed = now - lastElapsedSeconds;
            lastElapsedSeconds = now;
            return elapsed;
        }
    }
    return -1.0;
}
