/*
 * Implements the clock on SDL's timers: a millisecond count, and a fine counter whose differences,
 * divided by the reported frequency, give seconds.
 */
#include <SDL.h>

#include "platform/window/Clock.h"

namespace wnd {
namespace {

class SdlClock : public Clock {
public:
    // SDL counts subsystem starts, so the destructor's quit leaves other users of the timer
    // running.
    SdlClock() { SDL_InitSubSystem(SDL_INIT_TIMER); }
    ~SdlClock() override { SDL_QuitSubSystem(SDL_INIT_TIMER); }

    uint64_t Milliseconds() override { return SDL_GetTicks64(); }
    bool QueryPerformanceFrequency(int64_t* frequency) override {
        const uint64_t f = SDL_GetPerformanceFrequency();
        if (f == 0) return false;
        *frequency = static_cast<int64_t>(f);
        return true;
    }
    int64_t QueryPerformanceCounter() override { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }
};

}  // namespace

std::unique_ptr<Clock> CreateSdlClock() { return std::make_unique<SdlClock>(); }

}  // namespace wnd
