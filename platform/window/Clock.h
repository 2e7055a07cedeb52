#pragma once

// The system clocks the shell paces and times frames with: a millisecond clock counted from
// start-up and a high-resolution performance counter. ManualClock stands still until told to
// move, for the simulator and tests.

#include <cstdint>
#include <memory>

namespace wnd {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the clock's origin (start-up).
    virtual uint64_t Milliseconds() = 0;
    // False when there is no high-resolution counter; otherwise its counts per second.
    virtual bool QueryPerformanceFrequency(int64_t* frequency) = 0;
    virtual int64_t QueryPerformanceCounter() = 0;
};

// SDL's millisecond ticks and performance counter.
std::unique_ptr<Clock> CreateSdlClock();

// A clock that moves only when Advance is called. Milliseconds start at 0; the counter runs at
// `frequency` counts per second from a start of one second's counts (a real counter is never 0);
// a frequency of 0 means "no high-resolution counter".
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t frequency = 1'000'000) : frequency_(frequency) {}

    uint64_t Milliseconds() override { return counterMicros_ / 1000; }
    bool QueryPerformanceFrequency(int64_t* frequency) override {
        if (frequency_ <= 0) return false;
        *frequency = frequency_;
        return true;
    }
    int64_t QueryPerformanceCounter() override {
        return frequency_ + static_cast<int64_t>(counterMicros_ * static_cast<uint64_t>(frequency_) / 1'000'000);
    }

    void AdvanceMilliseconds(uint64_t ms) { counterMicros_ += ms * 1000; }
    void AdvanceMicroseconds(uint64_t us) { counterMicros_ += us; }

private:
    int64_t frequency_;
    uint64_t counterMicros_ = 0;
};

}  // namespace wnd
