/*
 * Steps a 32-bit generator state and seeds it from the clock or a fixed value.
 */
#include "scene/Random.h"

#include <ctime>

int32_t CRandomGenerator::Rand() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
}

void CRandomGenerator::SeedFromClock() {
    lastClockSeed_ = clockSeed_ ? *clockSeed_ : static_cast<uint32_t>(std::time(nullptr));
    Seed(lastClockSeed_);
}
