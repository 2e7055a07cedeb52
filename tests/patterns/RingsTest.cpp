// The spinning boss's two escort rings: spiral out, hold, circle with the spin, drift, turn,
// retire; the second ring on the boss's counter, following its dash.

#include <gtest/gtest.h>

#include <cmath>

#include "BossFixture.h"
#include "patterns/ShotBossOuterRing.h"
#include "patterns/ShotBossRing.h"

namespace {

using namespace bosstest;

constexpr float kStep = 0.5233333f;  // 30 degrees
constexpr float kDeg = 0.017444445f;

class RingTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        boss = pool.Make<CFormation>();
        escorts = pool.Fill<CFormation>(boss, 24);
        SetPosition(boss, 1.0f, 5.0f);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) ApplyPattern<CShotBossRing>(boss);
    }
    CFormation* boss = nullptr;
    std::vector<CFormation*> escorts;
};

TEST_F(RingTest, InitHidesAndRecentresEveryEscortAndWrapsTheStartAngles) {
    boss->orbitAngle = 0.3f;
    for (CFormation* e : escorts) {
        e->alive = 1;
        e->memberFrame = 77;
        SetPosition(e, -3.0f, 9.0f);
    }
    Run(1);
    EXPECT_EQ(boss->patternStarted, 1);
    EXPECT_EQ(boss->groupFrame, 0);
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        CFormation* e = escorts[static_cast<size_t>(k)];
        float angle = static_cast<float>(k) * kStep + 0.3f;
        if (angle >= 6.28f) angle -= 6.28f;
        EXPECT_FLOAT_EQ(e->orbitAngle, angle);
        // Only the first twelve run on their clocks; the outer ring waits for its own pattern.
        EXPECT_EQ(e->memberFrame, k < 12 ? 1 : 0);
        if (k == 0) continue;  // the first escort has already shown itself and taken a step
        EXPECT_EQ(e->alive, 0);
        EXPECT_FLOAT_EQ(e->X(), 1.0f);
        EXPECT_FLOAT_EQ(e->Z(), 5.0f);
        EXPECT_FLOAT_EQ(e->orbitRadius, 0.21f);
    }
    // Escort 12 starts a full turn on, so its angle wraps back to about the boss's.
    EXPECT_NEAR(escorts[12]->orbitAngle, 0.3f, 1e-5f);
    EXPECT_EQ(escorts[0]->alive, 1);
    EXPECT_NEAR(escorts[0]->X(), 1.0f + 0.21f * std::cos(0.3f), 1e-6f);
    EXPECT_NEAR(escorts[0]->Z(), 5.0f + 0.21f * std::sin(0.3f), 1e-6f);
    EXPECT_NEAR(escorts[0]->orbitRadius, 0.205f, 1e-7f);
}

TEST_F(RingTest, EscortsLeaveFiveFramesApartAndEndTheirSpiralFourAndAHalfOut) {
    Run(110);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        CFormation* e = escorts[static_cast<size_t>(k)];
        const float a = static_cast<float>(k) * kStep;
        EXPECT_EQ(e->alive, 1);
        EXPECT_NEAR(e->X(), 1.0f + 4.5f * std::cos(a), 2e-4f);
        EXPECT_NEAR(e->Z(), 5.0f + 4.5f * std::sin(a), 2e-4f);
        EXPECT_EQ(e->memberFrame, 110);
        // Holding: the escort faces as the boss does (no turn while the boss does not spin).
        EXPECT_EQ(e->orbitAngle, 0.0f);
        EXPECT_FLOAT_EQ(e->transform.m[0][0], 1.0f);
        EXPECT_FLOAT_EQ(e->transform.m[2][2], 1.0f);
    }
    ApplyPattern<CShotBossRing>(boss);  // t = 110: every escort enters the circle
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        CFormation* e = escorts[static_cast<size_t>(k)];
        // A quarter turn further on, at radius 4.3 (from +x toward +z).
        const float a = static_cast<float>(k) * kStep + 1.5707963f;
        EXPECT_NEAR(e->X(), 1.0f + 4.3f * std::cos(a), 2e-5f);
        EXPECT_NEAR(e->Z(), 5.0f + 4.3f * std::sin(a), 2e-5f);
    }
}

TEST_F(RingTest, TheLastEscortIsStillSpiralingFiveFramesAfterTheFirstHasStopped) {
    Run(45);
    // Escort 11 leaves at t = 55: still at the boss and hidden; escort 1 has just
    // finished its forty steps.
    EXPECT_EQ(escorts[11]->alive, 0);
    EXPECT_FLOAT_EQ(escorts[11]->X(), 1.0f);
    EXPECT_EQ(escorts[1]->alive, 1);
    EXPECT_NEAR(escorts[1]->orbitRadius, 0.21f - 40 * 0.005f, 1e-6f);
}

// One frame of escort k = 2 from a prepared state: each row is one phase of its clock.
TEST_F(RingTest, OneFrameOfEachPhase) {
    boss->patternStarted = 1;
    boss->orbitAngle = 1.0f;
    boss->velocityY = 2.0f;
    const float spin = 2.0f * kDeg;
    struct Case {
        const char* name;
        int t;
        float orbitCos;
        float x, z;  // expected after the frame
        float orbitCosAfter;
        float facing;  // rotation about y of the transform
    } cases[] = {
        {"waits before its turn", 9, 0.5f, 2.0f, 3.0f, 0.5f, 0.0f},
        {"holds facing as the boss", 60, 0.5f, 2.0f, 3.0f, 0.5f, -1.0f},
        {"enters the circle", 110, 0.5f, 1.0f + 4.3f * std::sin(-2 * kStep + spin),
         5.0f + 4.3f * std::cos(-2 * kStep + spin), -2 * kStep + spin, -1.0f},
        {"circles with the spin", 200, 6.27f, 1.0f + 4.3f * std::sin(6.27f + spin - 6.28f),
         5.0f + 4.3f * std::cos(6.27f + spin - 6.28f), 6.27f + spin - 6.28f, -1.0f},
        {"drifts half a degree a frame", 262, 0.5f, 2.0f + 0.2f * std::sin(0.5f + 0.008722222f),
         3.0f + 0.1f * std::cos(0.5f + 0.008722222f), 0.5f + 0.008722222f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFormation* e = escorts[2];
        e->memberFrame = c.t;
        e->orbitCos = c.orbitCos;
        e->orbitAngle = 0.25f;
        e->transform = gfx::Matrix::Identity();
        SetPosition(e, 2.0f, 3.0f);
        ApplyPattern<CShotBossRing>(boss);
        EXPECT_NEAR(e->X(), c.x, 1e-5f);
        EXPECT_NEAR(e->Z(), c.z, 1e-5f);
        EXPECT_NEAR(e->orbitCos, c.orbitCosAfter, 1e-6f);
        EXPECT_EQ(e->memberFrame, c.t + 1);
        gfx::Matrix r;
        gfx::MatrixRotationY(&r, c.facing);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(e->transform.m[i][j], r.m[i][j], 1e-6f);
    }
}

TEST_F(RingTest, AfterTheDriftTheEscortTurnsOnTheSpotUpTo6_28) {
    boss->patternStarted = 1;
    CFormation* e = escorts[4];
    e->memberFrame = 290 + 12;
    e->orbitAngle = 6.2f;
    SetPosition(e, 2.0f, 3.0f);
    ApplyPattern<CShotBossRing>(boss);
    EXPECT_NEAR(e->orbitAngle, 6.3f, 1e-6f);
    ApplyPattern<CShotBossRing>(boss);
    EXPECT_NEAR(e->orbitAngle, 6.3f, 1e-6f);  // no longer below 6.28
    EXPECT_FLOAT_EQ(e->X(), 2.0f);
    EXPECT_FLOAT_EQ(e->Z(), 3.0f);
    EXPECT_NEAR(e->transform.m[0][0], std::cos(-6.3f), 1e-6f);
    // The drift of escort 4 lasts until 301: at 301 it still drifts.
    e->memberFrame = 301;
    const float before = e->orbitAngle;
    ApplyPattern<CShotBossRing>(boss);
    EXPECT_EQ(e->orbitAngle, boss->orbitAngle);
    EXPECT_NE(before, boss->orbitAngle);
}

TEST_F(RingTest, AnInnerEscortBelowZMinus17IsRetired) {
    boss->patternStarted = 1;
    SetPosition(boss, 0.0f, -21.0f);
    for (CFormation* e : escorts) e->alive = 1;
    // Escort 0 circles at (0, -21 + 4.3) = -16.7: stays; escort 6 at -21 - 4.3: retired.
    escorts[0]->memberFrame = 110;
    escorts[6]->memberFrame = 110;
    ApplyPattern<CShotBossRing>(boss);
    EXPECT_NEAR(escorts[0]->Z(), -16.7f, 1e-5f);
    EXPECT_EQ(escorts[0]->alive, 1);
    EXPECT_NEAR(escorts[6]->Z(), -25.3f, 1e-5f);
    EXPECT_EQ(escorts[6]->alive, 0);
}

class OuterRingTest : public RingTest {
protected:
    // The boss's counter rises by two a frame in this period.
    void RunOuter(int frames) {
        for (int i = 0; i < frames; ++i) {
            ApplyPattern<CShotBossOuterRing>(boss);
            boss->memberFrame += 2;
        }
    }
};

TEST_F(OuterRingTest, SpiralsOutForFiftyFiveApplicationsAndEndsSlightlyBackTowardTheBoss) {
    boss->memberFrame = 1360;
    boss->orbitAngle = 0.5f;
    for (int k = 0; k < 12; ++k) escorts[static_cast<size_t>(k)]->memberFrame = 500 + k;
    RunOuter(1);
    for (int k = 12; k < 24; ++k) EXPECT_EQ(escorts[static_cast<size_t>(k)]->alive, 1);
    RunOuter(54);  // c = 1362 .. 1468
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        CFormation* e = escorts[static_cast<size_t>(12 + k)];
        const float a = static_cast<float>(k) * kStep + 0.5f;
        // 50 steps from 0.25 down to 0.005, then five small steps back: 6.375 - 0.05.
        EXPECT_NEAR(e->X(), 1.0f + 6.325f * std::cos(a), 3e-4f);
        EXPECT_NEAR(e->Z(), 5.0f + 6.325f * std::sin(a), 3e-4f);
        EXPECT_NEAR(e->orbitRadius, 0.25f - 55 * 0.005f, 1e-5f);
        EXPECT_EQ(e->memberFrame, 55);
        // The inner ring is not touched.
        EXPECT_EQ(escorts[static_cast<size_t>(k)]->memberFrame, 500 + k);
    }
}

TEST_F(OuterRingTest, HoldsFacingAsTheBossThenTakesTheDashVelocityOnceAt1560) {
    boss->patternStarted = 1;
    boss->orbitAngle = 2.0f;
    CFormation* e = escorts[15];
    SetPosition(e, 3.0f, 4.0f);
    boss->memberFrame = 1558;
    ApplyPattern<CShotBossOuterRing>(boss);
    EXPECT_EQ(e->orbitAngle, 2.0f);
    EXPECT_NEAR(e->transform.m[0][0], std::cos(-2.0f), 1e-6f);
    EXPECT_FLOAT_EQ(e->X(), 3.0f);

    boss->velocityX = 0.3f;
    boss->velocityZ = -0.4f;
    boss->memberFrame = 1560;
    ApplyPattern<CShotBossOuterRing>(boss);
    EXPECT_FLOAT_EQ(e->X(), 3.3f);
    EXPECT_FLOAT_EQ(e->Z(), 3.6f);
    boss->velocityX = 9.0f;
    boss->memberFrame = 1562;
    ApplyPattern<CShotBossOuterRing>(boss);
    EXPECT_FLOAT_EQ(e->X(), 3.6f);
    EXPECT_FLOAT_EQ(e->Z(), 3.2f);
}

TEST_F(OuterRingTest, RetiredBelowMinus20OrAbove40Only) {
    boss->patternStarted = 1;
    boss->memberFrame = 1600;
    const struct {
        float z, vz;
        int alive;
    } cases[] = {{39.9f, 0.2f, 0}, {39.7f, 0.2f, 1}, {-19.9f, -0.1f, 1}, {-19.9f, -0.2f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        CFormation* e = escorts[20];
        e->alive = 1;
        e->velocityX = 0.0f;
        e->velocityZ = c.vz;
        SetPosition(e, 0.0f, c.z);
        ApplyPattern<CShotBossOuterRing>(boss);
        EXPECT_EQ(e->alive, c.alive);
    }
}

}  // namespace
