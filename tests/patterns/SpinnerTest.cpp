// The spinning boss's timeline: entry and braking, the spin with the inner ring, the wander
// with the counter rising by two, the second ring, and the dash at the player.

#include <gtest/gtest.h>

#include <cmath>

#include "BossFixture.h"
#include "patterns/PatternBossSpinner.h"

namespace {

using namespace bosstest;

class SpinnerTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        group = pool.Make<CFormation>();
        boss = pool.Fill<CFormation>(group, 1)[0];
        escorts = pool.Fill<CFormation>(boss, 24);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) ApplyPattern<CPatternBossSpinner>(group);
    }
    // Skips the start: the boss's timeline at counter c, the group already running.
    void StartAt(int c, float x, float z) {
        group->memberFrame = 1;
        group->patternStarted = 1;
        boss->memberFrame = c;
        boss->patternStarted = 1;
        SetPosition(boss, x, z);
    }
    CFormation* group = nullptr;
    CFormation* boss = nullptr;
    std::vector<CFormation*> escorts;
};

TEST_F(SpinnerTest, WaitsFiftyFramesThenEntersAndBrakesToAboutZ5) {
    Run(50);
    EXPECT_EQ(group->patternStarted, 1);
    EXPECT_FLOAT_EQ(boss->X(), 0.0f);
    EXPECT_FLOAT_EQ(boss->Z(), 20.0f);
    EXPECT_FLOAT_EQ(boss->velocityZ, -0.6f);
    Run(50);
    // 20 + the sum over 50 frames of (-0.6 + 0.012 n) = 20 - 30 + 15.3.
    EXPECT_NEAR(boss->Z(), 5.3f, 1e-4f);
    EXPECT_NEAR(boss->velocityZ, 0.0f, 1e-6f);
    Run(10);  // pause
    EXPECT_NEAR(boss->Z(), 5.3f, 1e-4f);
    EXPECT_EQ(boss->memberFrame, 110);
    EXPECT_EQ(group->memberFrame, 110);
    // No escort has been touched before the ring starts.
    EXPECT_EQ(escorts[0]->alive, 0);
    Run(1);
    EXPECT_EQ(escorts[0]->alive, 1);
    EXPECT_EQ(escorts[1]->alive, 0);
}

TEST_F(SpinnerTest, SpinsFrom220To456AndKeepsItsLastOrientationWhileItWanders) {
    Run(220);
    EXPECT_EQ(boss->velocityY, 0.0f);
    Run(1);  // c = 220: the first step, wrapping below 0
    EXPECT_FLOAT_EQ(boss->velocityY, 0.1f);
    EXPECT_NEAR(boss->orbitAngle, 6.28f - 0.1f * 0.017444445f, 1e-6f);
    EXPECT_NEAR(boss->transform.m[0][0], std::cos(-boss->orbitAngle), 1e-6f);
    EXPECT_NEAR(boss->Z(), 5.3f, 1e-4f);
    Run(236);  // up to c = 456
    // Fifty steps of 0.1 stay just below 5 in single precision, so a 51st is taken.
    EXPECT_NEAR(boss->velocityY, 5.1f, 1e-5f);
    // 1081.2 degree steps (132.6 while speeding up, 186 * 5.1 after) of 0.017444445 rad each,
    // turning toward negative angles and wrapped four times by 6.28.
    EXPECT_NEAR(boss->orbitAngle, 6.259068f, 1e-4f);
    const gfx::Matrix spun = boss->transform;
    Run(100);  // 43 frames more of the ring, then 57 of wander at two counter steps each
    EXPECT_EQ(boss->memberFrame, 457 + 43 + 2 * 57);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(boss->transform.m[i][j], spun.m[i][j]);
    EXPECT_NEAR(boss->orbitAngle, 6.259068f, 1e-4f);
}

TEST_F(SpinnerTest, WanderDrawsAVelocityEveryHundredCounterStepsAndTheCounterRisesByTwo) {
    StartAt(500, 2.0f, 4.0f);
    CRandomGenerator expected = SharedRandom();
    const float vx = static_cast<float>(expected.Rand() % 16 - 8) * 0.01f;
    const float vz = static_cast<float>(expected.Rand() % 12 - 6) * 0.01f;
    Run(1);
    EXPECT_FLOAT_EQ(boss->velocityX, vx);
    EXPECT_FLOAT_EQ(boss->velocityZ, vz);
    EXPECT_FLOAT_EQ(boss->X(), 2.0f + vx);
    EXPECT_FLOAT_EQ(boss->Z(), 4.0f + vz);
    EXPECT_EQ(boss->memberFrame, 502);
    EXPECT_EQ(group->memberFrame, 2);
    // c = 502 is no multiple of 100: same velocity, second step.
    boss->velocityX = 0.05f;
    boss->velocityZ = -0.03f;
    Run(1);
    EXPECT_FLOAT_EQ(boss->velocityX, 0.05f);
    EXPECT_FLOAT_EQ(boss->X(), 2.0f + vx + 0.05f);
    EXPECT_EQ(boss->memberFrame, 504);
}

TEST_F(SpinnerTest, ABossAtTheBoxEdgeStaysFrozenOnThatAxis) {
    const struct {
        float x, z;
        bool movesX, movesZ;
    } cases[] = {{10.0f, 4.0f, false, true},
                 {9.9f, 12.0f, true, false},
                 {-10.0f, -5.0f, false, false},
                 {-9.9f, -4.9f, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
        StartAt(502, c.x, c.z);
        boss->velocityX = 0.05f;
        boss->velocityZ = 0.04f;
        Run(1);
        EXPECT_FLOAT_EQ(boss->X(), c.movesX ? c.x + 0.05f : c.x);
        EXPECT_FLOAT_EQ(boss->Z(), c.movesZ ? c.z + 0.04f : c.z);
    }
}

TEST_F(SpinnerTest, AtCounter1360TheSecondRingStartsFromTheBoss) {
    StartAt(1360, 1.0f, 3.0f);
    boss->orbitAngle = 0.5f;
    Run(1);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        CFormation* e = escorts[static_cast<size_t>(12 + k)];
        const float a = static_cast<float>(k) * 0.5233333f + 0.5f;
        EXPECT_EQ(e->alive, 1);
        EXPECT_NEAR(e->X(), 1.0f + 0.25f * std::cos(a), 1e-6f);
        EXPECT_NEAR(e->Z(), 3.0f + 0.25f * std::sin(a), 1e-6f);
    }
    EXPECT_EQ(boss->patternStarted, 1);
    EXPECT_FLOAT_EQ(boss->X(), 1.0f);
    EXPECT_EQ(boss->memberFrame, 1362);
}

TEST_F(SpinnerTest, At1560TheBossDashesAtThePlayerAndTheSecondRingFollows) {
    StartAt(1560, 2.0f, 4.0f);
    for (int k = 12; k < 24; ++k) {
        escorts[static_cast<size_t>(k)]->memberFrame = 100;
        SetPosition(escorts[static_cast<size_t>(k)], 0.0f, 6.0f);
    }
    SetAim(-4.0f, -4.0f);
    Run(1);
    // From (2, 4) toward (-4, -4) at 0.5 a frame.
    EXPECT_FLOAT_EQ(boss->velocityX, -0.3f);
    EXPECT_FLOAT_EQ(boss->velocityZ, -0.4f);
    EXPECT_FLOAT_EQ(boss->X(), 1.7f);
    EXPECT_FLOAT_EQ(boss->Z(), 3.6f);
    EXPECT_FLOAT_EQ(escorts[12]->X(), -0.3f);
    EXPECT_FLOAT_EQ(escorts[12]->Z(), 5.6f);
    // The dash does not follow the player.
    SetAim(10.0f, 10.0f);
    Run(1);
    EXPECT_FLOAT_EQ(boss->velocityX, -0.3f);
    EXPECT_FLOAT_EQ(escorts[23]->X(), -0.6f);
}

TEST_F(SpinnerTest, TheDashingBossIsRetiredOnceBelowZMinus15) {
    StartAt(1600, 0.0f, -14.8f);
    boss->alive = 1;
    boss->velocityX = 0.0f;
    boss->velocityZ = -0.4f;
    Run(1);
    EXPECT_NEAR(boss->Z(), -15.2f, 1e-5f);
    EXPECT_EQ(boss->alive, 0);
}

}  // namespace
