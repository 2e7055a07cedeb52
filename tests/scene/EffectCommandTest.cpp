/*
 * Runs effect commands over a list of three sprites through CEffectList::Apply and checks how they
 * move, respawn and draw random numbers. Each test that expects draws fixes the seed of the shared
 * generator and runs a private CRandomGenerator from the same seed to predict them. Equal
 * generator states afterwards show that the number of draws is right, not only their values.
 * Several comparisons are exact, so their expected expressions must keep their float type and
 * order of operations.
 */
#include <gtest/gtest.h>

#include <array>

#include "SceneTestSupport.h"
#include "platform/graphics/RecordingDevice.h"
#include "scene/EffectCommand.h"
#include "scene/EffectList.h"
#include "scene/Random.h"
#include "support/FreshProcess.h"

namespace {

std::array<EffectVertex, 4> StarQuad() {
    using scenetest::UpVertex;
    return {UpVertex(1.0f, 0, 1, 1), UpVertex(1.2f, 1.2f, 1, 0), UpVertex(0, 0, 0, 1), UpVertex(0, 1.2f, 0, 0)};
}

class EffectCommandTest : public testsupport::FreshProcessTest {
protected:
    void SetUp() override {
        const auto quad = StarQuad();
        ASSERT_EQ(list_.Create(&device_, quad.data(), 3), gfx::kOk);
    }
    // Row 3 of the matrix holds the translation, so this is the sprite's z. It is a reference:
    // tests place sprites through it as well as read them.
    float& Z(size_t i) { return list_[i].transform.m[3][2]; }

    gfx::RecordingDevice device_;
    CEffectList list_;
};

TEST_F(EffectCommandTest, SeedStarFieldLaysOutTheStars) {
    SharedRandom().SetClockSeed(77u);
    list_[1].speedZ = 3;
    list_.SeedStarField();
    CRandomGenerator expected;
    expected.Seed(77);
    for (size_t i = 0; i < list_.size(); ++i) {
        const gfx::Matrix& m = list_[i].transform;
        // One draw per star gives a whole-numbered x: a draw leaving 20 modulo 36 puts the star at
        // 2. The z values are evenly spaced, 16, 19 and 22 for the three stars.
        EXPECT_FLOAT_EQ(m.m[3][0], static_cast<float>(expected.Rand() % 36 - 18.0));
        EXPECT_FLOAT_EQ(m.m[3][1], -1.0f);
        EXPECT_FLOAT_EQ(m.m[3][2], 3.0f * i + 16.0f);
        // Sprite 1 was given a speed of 3 above, so this shows that seeding clears old speeds.
        EXPECT_EQ(list_[i].speedZ, 0);
        EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    }
    EXPECT_EQ(SharedRandom().State(), expected.State());
}

TEST_F(EffectCommandTest, StarFieldRespawnsAtMinusSixteenAndMovesAbove) {
    // The limit is inclusive: a star at exactly -16 respawns, while one at -15.99 still takes an
    // ordinary step.
    Z(0) = -16.0f;
    Z(1) = -15.99f;
    Z(2) = 3.0f;
    list_[2].speedZ = 0.1f;
    list_[0].transform.m[3][1] = -1.0f;
    SharedRandom().Seed(5);
    CRandomGenerator expected;
    expected.Seed(5);
    CStarFieldScroll scroll;
    list_.Apply(&scroll);

    // The speed is drawn before x, and swapping the two would change both values. A draw leaving 7
    // modulo 20 gives a speed of 0.07.
    const float speed = static_cast<float>(expected.Rand() % 20) * 0.01f;
    const float x = static_cast<float>(expected.Rand() % 36) - 18.0f;
    EXPECT_EQ(list_[0].speedZ, speed);
    EXPECT_EQ(Z(0), 16.0f);
    EXPECT_EQ(list_[0].transform.m[3][1], -15.0f);
    EXPECT_EQ(list_[0].transform.m[3][0], x);
    EXPECT_EQ(Z(1), -15.99f - 0.4f - 0.0f);
    // A step is 0.4 for the whole field plus the star's own speed, here 3 - 0.4 - 0.1 = 2.5.
    EXPECT_EQ(Z(2), 3.0f - 0.4f - 0.1f);
    EXPECT_EQ(SharedRandom().State(), expected.State());  // exactly two draws
}

// A seed whose next draw leaves `remainder` when divided by `divisor`.
uint32_t SeedDrawing(int32_t remainder, int32_t divisor) {
    // Tries seeds upward from 0 with a fresh generator each time. The loop has no other end, so
    // the remainder must lie below the divisor and be one the generator can produce.
    for (uint32_t seed = 0;; ++seed) {
        CRandomGenerator probe;
        probe.Seed(seed);
        if (probe.Rand() % divisor == remainder) return seed;
    }
}

// The star step and the respawn speed are single-precision sums and products: every speed a
// respawn can draw, n * 0.01f, and the step z - 0.4f - speed, rounded to float at each step.
// Some of them differ from the same sums taken in double precision and rounded once.
TEST_F(EffectCommandTest, StarStepIsSinglePrecisionForEverySpeed) {
    CStarFieldScroll scroll;
    const float starts[] = {16.0f, 3.7f, -0.35f, -15.99f};
    // Guards the test itself: if double arithmetic gave the same floats in every case, the exact
    // comparisons could not notice a change of precision.
    int differFromDouble = 0;
    for (int32_t n = 0; n < 20; ++n) {
        Z(0) = -16.0f;  // respawns and draws its speed
        // Sprite 0 comes first in the list, so its speed takes the first draw after the seed, even
        // if other stars respawn in the same pass.
        SharedRandom().Seed(SeedDrawing(n, 20));
        list_.Apply(&scroll);
        const float speed = static_cast<float>(n) * 0.01f;
        ASSERT_EQ(list_[0].speedZ, speed) << "n = " << n;
        if (speed != static_cast<float>(n * 0.01)) ++differFromDouble;

        for (float start : starts) {
            Z(0) = start;
            list_.Apply(&scroll);
            const float step = start - 0.4f - speed;
            EXPECT_EQ(Z(0), step) << "z " << start << ", speed " << n << " * 0.01";
            if (step != static_cast<float>(static_cast<double>(start) - 0.4 - static_cast<double>(speed)))
                ++differFromDouble;
        }
    }
    EXPECT_GT(differFromDouble, 0) << "the table no longer tells the precisions apart";
}

// Each drift a spark can draw: (rand() % 8) * 0.1f - 0.4f sideways and (rand() % 6) * 0.1f back.
TEST_F(EffectCommandTest, SparkDriftIsSinglePrecisionForEveryDraw) {
    CSparkScatter scatter;
    int differFromDouble = 0;
    for (int32_t r = 0; r < 8; ++r) {
        // Frame 0 triggers a redraw for the whole list. The other sprites get 5, because a later
        // start would overwrite sprite 0's drift with further draws.
        for (size_t i = 0; i < list_.size(); ++i) list_[i].frame = i == 0 ? 0 : 5;
        // Only the first sprite's two draws matter here: x from the first, z from the second.
        CRandomGenerator probe;
        const uint32_t seed = SeedDrawing(r, 8);
        // Replays the seed: the first draw is known to leave r modulo 8, and the second decides
        // the backward drift.
        probe.Seed(seed);
        probe.Rand();
        const int32_t back = probe.Rand() % 6;
        SharedRandom().Seed(seed);
        list_.Apply(&scatter);
        const float sideways = static_cast<float>(r) * 0.1f - 0.4f;
        const float backwards = static_cast<float>(back) * 0.1f;
        EXPECT_EQ(list_[0].speedX, sideways) << "r = " << r;
        EXPECT_EQ(list_[0].speedZ, backwards) << "r = " << back;
        if (sideways != static_cast<float>(r * 0.1 - 0.4)) ++differFromDouble;
        if (backwards != static_cast<float>(back * 0.1)) ++differFromDouble;
    }
    EXPECT_GT(differFromDouble, 0) << "the table no longer tells the precisions apart";
}

TEST_F(EffectCommandTest, SparkScatterOnlyMovesWhenNoSpriteStarts) {
    for (size_t i = 0; i < list_.size(); ++i) {
        list_[i].frame = static_cast<int32_t>(i) + 1;
        list_[i].speedX = 0.5f;
        list_[i].speedZ = 0.25f;
    }
    const uint32_t before = SharedRandom().State();
    CSparkScatter scatter;
    list_.Apply(&scatter);
    EXPECT_EQ(SharedRandom().State(), before);
    for (size_t i = 0; i < list_.size(); ++i) {
        // One step from the origin adds speedX to x and takes speedZ away from z.
        EXPECT_FLOAT_EQ(list_[i].transform.m[3][0], 0.5f);
        EXPECT_FLOAT_EQ(Z(i), -0.25f);
    }
}

TEST_F(EffectCommandTest, SparkScatterRedrawsTheWholeListWhenOneSpriteStarts) {
    // Sprite 1 starts this frame: sprite 0 has already moved with its old drift, sprites 1 and 2
    // move with the new one.
    list_[0].frame = 5;
    list_[1].frame = 0;
    // A sprite with a negative frame is still waiting to start, yet it gets a new drift and moves
    // like the others.
    list_[2].frame = -10;
    for (size_t i = 0; i < list_.size(); ++i) list_[i].speedX = 1.0f;
    SharedRandom().Seed(9);
    CRandomGenerator expected;
    expected.Seed(9);
    float sx[3], sz[3];
    // The redraw takes x and then z for each sprite in turn, six draws in all. A draw leaving 5
    // modulo 8 gives 5 * 0.1 - 0.4 = 0.1.
    for (int i = 0; i < 3; ++i) {
        sx[i] = static_cast<float>(expected.Rand() % 8) * 0.1f - 0.4f;
        sz[i] = static_cast<float>(expected.Rand() % 6) * 0.1f;
    }
    CSparkScatter scatter;
    list_.Apply(&scatter);
    EXPECT_EQ(SharedRandom().State(), expected.State());
    EXPECT_FLOAT_EQ(list_[0].transform.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(Z(0), 0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list_[i].speedX, sx[i]);
        EXPECT_EQ(list_[i].speedZ, sz[i]);
    }
    for (int i = 1; i < 3; ++i) {
        EXPECT_FLOAT_EQ(list_[i].transform.m[3][0], sx[i]);
        EXPECT_FLOAT_EQ(Z(i), -sz[i]);
    }
}

TEST_F(EffectCommandTest, BaseCommandDoesNothing) {
    const uint32_t before = SharedRandom().State();
    CEffectCommand command;
    list_.Apply(&command);
    EXPECT_EQ(SharedRandom().State(), before);
    EXPECT_EQ(list_[0].transform, gfx::Matrix::Identity());
}

}  // namespace
