#pragma once

// The one random generator of the game: the classic linear congruential generator
// (state * 214013 + 2531011 mod 2^32, result bits 16 to 30). Every rule that draws a random
// number uses SharedRandom(), and the order of draws is part of the game's behaviour.

#include <cstdint>
#include <optional>

class CRandomGenerator {
public:
    // Advances the state and returns 0 .. 32767.
    int32_t Rand();
    void Seed(uint32_t seed) { state_ = seed; }
    uint32_t State() const { return state_; }

    // Seeds from the wall clock (seconds), or from the fixed value set with SetClockSeed, so
    // that a scripted run can replace the clock.
    void SeedFromClock();
    void SetClockSeed(std::optional<uint32_t> seed) { clockSeed_ = seed; }
    // The value the last SeedFromClock seeded with (what a recorded run names as its seed).
    uint32_t LastClockSeed() const { return lastClockSeed_; }

private:
    uint32_t state_ = 1;
    std::optional<uint32_t> clockSeed_;
    uint32_t lastClockSeed_ = 1;
};

// The generator of the process (scene/SceneState.h).
CRandomGenerator& SharedRandom();
