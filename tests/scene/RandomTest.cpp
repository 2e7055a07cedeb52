#include <gtest/gtest.h>

#include "scene/Random.h"

namespace {

TEST(RandomGenerator, ClassicSequenceAndState) {
    CRandomGenerator random;
    EXPECT_EQ(random.State(), 1u);
    // The well-known first draws of the classic generator seeded with 1.
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int32_t value : expected) EXPECT_EQ(random.Rand(), value);
    random.Seed(1);
    EXPECT_EQ(random.Rand(), 41);
    EXPECT_EQ(random.State(), 1u * 214013u + 2531011u);
    // The state wraps modulo 2^32 and only bits 16..30 come out.
    random.Seed(0xFFFFFFFFu);
    const uint32_t next = 0xFFFFFFFFu * 214013u + 2531011u;
    EXPECT_EQ(random.Rand(), static_cast<int32_t>((next >> 16) & 0x7FFF));
    EXPECT_EQ(random.State(), next);
}

TEST(RandomGenerator, ClockSeedCanBeFixed) {
    CRandomGenerator random;
    random.SetClockSeed(1234u);
    random.Rand();
    random.SeedFromClock();
    EXPECT_EQ(random.State(), 1234u);
}

TEST(RandomGenerator, SharedIsOneObject) { EXPECT_EQ(&SharedRandom(), &SharedRandom()); }

}  // namespace
