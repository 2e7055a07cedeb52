#include <cmath>

#include "TestFormation.h"
#include "patterns/PatternCrossWeave.h"
#include "patterns/PatternDiagonalColumns.h"
#include "patterns/PatternHookDown.h"
#include "patterns/PatternLeaderWings.h"
#include "patterns/PatternPairWeave.h"
#include "patterns/PatternUTurnCross.h"

namespace {

using WeaveTest = FormationTest;

TEST_F(WeaveTest, PairWeaveDrawsOncePerPairAndStaggersPairs) {
    SharedRandom().Seed(7);
    CRandomGenerator expected;
    expected.Seed(7);
    int32_t r[3];
    for (int32_t& v : r) v = expected.Rand() % 12;

    TestFormation f(6, 0);
    f.Run<CPatternPairWeave>();
    EXPECT_EQ(SharedRandom().State(), expected.State());
    EXPECT_EQ(f.group.patternStarted, 1);
    EXPECT_EQ(f.group.groupFrame, 1);
    EXPECT_EQ(f.group.memberFrame, 0);

    // Pair 0 moves in the init frame: the even member starts left of 0.2 and speeds up.
    const float x0 = static_cast<float>(r[0]) - 12.0f;
    EXPECT_FLOAT_EQ(f[0].velocityX, 0.2f + 0.02f);
    EXPECT_FLOAT_EQ(f[0].X(), x0 + (0.2f + 0.02f));
    EXPECT_FLOAT_EQ(f[0].Z(), 15.0f - 0.15f);
    const float v1 = r[0] < 0.2f ? -0.2f + 0.02f : -0.2f - 0.02f;
    EXPECT_FLOAT_EQ(f[1].velocityX, v1);
    EXPECT_FLOAT_EQ(f[1].X(), static_cast<float>(r[0]) + v1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f[i].memberFrame, -10 * (i / 2) + 1) << i;
        EXPECT_FLOAT_EQ(f[i].orbitCos, 0.2f) << i;
    }
    // Later pairs wait at their start, 12 apart.
    EXPECT_FLOAT_EQ(f[2].X(), static_cast<float>(r[1]) - 12.0f);
    EXPECT_FLOAT_EQ(f[3].X(), static_cast<float>(r[1]));
    EXPECT_FLOAT_EQ(f[5].velocityX, -0.2f);

    // The init step runs once: no more draws; pair 2 stands still for 20 frames.
    f.Run<CPatternPairWeave>(19);
    EXPECT_EQ(SharedRandom().State(), expected.State());
    EXPECT_FLOAT_EQ(f[4].X(), static_cast<float>(r[2]) - 12.0f);
    EXPECT_FLOAT_EQ(f[4].Z(), 15.0f);
    f.Run<CPatternPairWeave>();
    EXPECT_FLOAT_EQ(f[4].Z(), 15.0f - 0.15f);
    EXPECT_EQ(f.group.groupFrame, 21);
}

TEST_F(WeaveTest, PairWeaveSwingsAboutItsTargetX) {
    TestFormation f(2, 0);
    float lo = 1e9f, hi = -1e9f;
    f.Run<CPatternPairWeave>(60);  // settle into the swing
    for (int frame = 0; frame < 120; ++frame) {
        f.Run<CPatternPairWeave>();
        lo = std::min(lo, f[0].X());
        hi = std::max(hi, f[0].X());
    }
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.2f);
    EXPECT_NEAR((lo + hi) / 2.0f, 0.2f, 1.5f);
    EXPECT_EQ(f[0].alive, 1);
}

TEST_F(WeaveTest, CrossWeaveFacesItsVelocityAndTurnsAtTheCentreLine) {
    TestFormation f(4, 0);
    f.Run<CPatternCrossWeave>();
    const float vx0 = 0.4f + 0.03f;
    EXPECT_FLOAT_EQ(f[0].velocityX, vx0);
    EXPECT_FLOAT_EQ(f[0].X(), -10.0f + vx0);
    EXPECT_FLOAT_EQ(f[0].Z(), 15.0f - 0.1f);
    EXPECT_FLOAT_EQ(f[1].velocityX, -0.4f - 0.03f);
    EXPECT_FLOAT_EQ(f[1].X(), 10.0f + (-0.4f - 0.03f));
    EXPECT_EQ(f[2].memberFrame, -9);
    EXPECT_FLOAT_EQ(f[2].X(), -10.0f);

    // The local -z axis points along the velocity (to within the short values of pi); the
    // position row is rebuilt with y = 0.
    const float len = std::hypot(vx0, -0.1f);
    EXPECT_NEAR(-f[0].transform.m[2][0], vx0 / len, 6e-3);
    EXPECT_NEAR(-f[0].transform.m[2][2], -0.1f / len, 6e-3);
    EXPECT_FLOAT_EQ(f[0].Y(), 0.0f);

    // Exactly on the centre line counts as right of it.
    f[0].X() = 0.0f;
    f[0].velocityX = 0.1f;
    f.Run<CPatternCrossWeave>();
    EXPECT_FLOAT_EQ(f[0].velocityX, 0.1f - 0.03f);
    EXPECT_FLOAT_EQ(f[0].X(), 0.1f - 0.03f);
}

// Start values of the accelerated crossings, and the first frame of motion at counter 50.
struct CrossingCase {
    const char* name;
    void (*run)(TestFormation&, int);
    int index;
    float x, z, vx, vz, ax, az;
};

template <class P>
void RunFor(TestFormation& f, int frames) {
    f.Run<P>(frames);
}

const CrossingCase kCrossings[] = {
    {"u-turn even", RunFor<CPatternUTurnCross>, 0, 14.0f, 14.5f, 0.0f, -0.7f, -0.012f, 0.0078f},
    {"u-turn odd", RunFor<CPatternUTurnCross>, 1, -14.0f, 14.5f, 0.0f, -0.7f, 0.012f, 0.0078f},
    {"hook even", RunFor<CPatternHookDown>, 2, 15.0f, 13.0f, -0.7f, 0.0f, 0.0078f, -0.01f},
    {"hook odd", RunFor<CPatternHookDown>, 3, -15.0f, 13.0f, 0.7f, 0.0f, -0.0078f, -0.01f},
};

TEST_F(WeaveTest, AcceleratedCrossingsWaitFiftyFramesThenAccelerate) {
    for (const CrossingCase& c : kCrossings) {
        SCOPED_TRACE(c.name);
        TestFormation f(4, 0);
        CEntity& m = f[c.index];
        c.run(f, 1);
        EXPECT_EQ(m.memberFrame, -5 * c.index + 1);
        EXPECT_EQ(f.group.memberFrame, 1);
        EXPECT_EQ(f.group.groupFrame, 0);
        EXPECT_FLOAT_EQ(m.orbitCos, c.ax);
        EXPECT_FLOAT_EQ(m.orbitSin, c.az);
        // Counter 49 is the last still frame.
        c.run(f, 49 + 5 * c.index);
        EXPECT_FLOAT_EQ(m.X(), c.x);
        EXPECT_FLOAT_EQ(m.Z(), c.z);
        EXPECT_FLOAT_EQ(m.velocityX, c.vx);
        c.run(f, 1);
        EXPECT_FLOAT_EQ(m.velocityX, c.vx + c.ax);
        EXPECT_FLOAT_EQ(m.velocityZ, c.vz + c.az);
        EXPECT_FLOAT_EQ(m.X(), c.x + (c.vx + c.ax));
        EXPECT_FLOAT_EQ(m.Z(), c.z + (c.vz + c.az));
    }
}

// Retiring below z = -15: the pair weave only in frames in which the member moved, the
// accelerated classes in every frame.
struct RetireCase {
    const char* name;
    void (*run)(TestFormation&, int);
    int waitingIndex;
    int expectedAlive;
};

const RetireCase kRetires[] = {
    {"pair weave", RunFor<CPatternPairWeave>, 2, 1},     {"cross weave", RunFor<CPatternCrossWeave>, 2, 1},
    {"u-turn", RunFor<CPatternUTurnCross>, 1, 0},        {"hook", RunFor<CPatternHookDown>, 1, 0},
    {"leader wings", RunFor<CPatternLeaderWings>, 1, 0},
};

TEST_F(WeaveTest, WaitingMemberBelowTheFieldIsRetiredOnlyByEveryFrameClasses) {
    for (const RetireCase& c : kRetires) {
        SCOPED_TRACE(c.name);
        TestFormation f(4, 0);
        c.run(f, 1);
        CEntity& m = f[c.waitingIndex];
        ASSERT_LT(m.memberFrame, 0);
        m.Z() = -16.0f;
        c.run(f, 1);
        EXPECT_EQ(m.alive, c.expectedAlive);
    }
}

TEST_F(WeaveTest, PairWeaveRetiresAMovingMemberBelowTheField) {
    TestFormation f(2, 0);
    f.Run<CPatternPairWeave>();
    f[0].Z() = -14.9f;
    f.Run<CPatternPairWeave>();
    EXPECT_EQ(f[0].alive, 0);
    EXPECT_EQ(f[1].alive, 1);
}

TEST_F(WeaveTest, LeaderWingsLayOutOnThePlayersColumn) {
    SetAim(3.0f, -8.0f);
    TestFormation f({7, 0, 0, 0});
    f[1].orbitSin = 0.5f;
    f.Run<CPatternLeaderWings>();
    EXPECT_FLOAT_EQ(f[0].X(), 3.0f);
    EXPECT_FLOAT_EQ(f[0].Z(), 20.0f);
    EXPECT_FLOAT_EQ(f[0].velocityZ, -0.25f);
    EXPECT_FLOAT_EQ(f[1].X(), 13.0f);
    EXPECT_FLOAT_EQ(f[1].Z(), 14.0f);
    EXPECT_FLOAT_EQ(f[1].velocityX, -0.556f);
    EXPECT_FLOAT_EQ(f[1].orbitCos, 0.015f);
    EXPECT_FLOAT_EQ(f[1].orbitSin, 0.0f);
    EXPECT_FLOAT_EQ(f[2].X(), -7.0f);
    EXPECT_FLOAT_EQ(f[2].Z(), 17.0f);
    EXPECT_FLOAT_EQ(f[2].velocityX, 0.556f);
    EXPECT_FLOAT_EQ(f[2].orbitCos, -0.015f);
    EXPECT_EQ(f[0].memberFrame, 1);
    EXPECT_EQ(f[1].memberFrame, -4);
    EXPECT_EQ(f[2].memberFrame, -9);
    // A further member gets only its delay.
    EXPECT_EQ(f[3].memberFrame, -14);
    EXPECT_FLOAT_EQ(f[3].X(), 0.0f);
    EXPECT_FLOAT_EQ(f[3].velocityZ, 0.0f);
}

TEST_F(WeaveTest, LeaderWingsHoldTheColumnThenSwingOut) {
    TestFormation f({7, 0, 0});
    // Wingman 1 reads counter c in frame c + 6.
    f.Run<CPatternLeaderWings>(92);
    EXPECT_LT(f[1].velocityX, 0.0f);  // 37 frames of acceleration
    f.Run<CPatternLeaderWings>();
    EXPECT_EQ(f[1].velocityX, 0.0f);  // the 38th reaches 0 or more and is held
    const float heldX = f[1].X();
    SetAim(9.0f, 0.0f);  // the layout was taken at the start only
    f.Run<CPatternLeaderWings>(30);
    EXPECT_EQ(f[1].memberFrame, 118);
    EXPECT_EQ(f[1].velocityX, 0.0f);
    EXPECT_FLOAT_EQ(f[1].X(), heldX);
    f.Run<CPatternLeaderWings>();
    EXPECT_FLOAT_EQ(f[1].velocityX, 0.015f);
    EXPECT_FLOAT_EQ(f[1].X(), heldX + 0.015f);
    // Wingman 2 is held until its counter 126.
    EXPECT_EQ(f[2].velocityX, 0.0f);
}

TEST_F(WeaveTest, LeaderTurnsBackAtFrame139AndFiresFromFrame142) {
    TestFormation f({7, 0, 0});
    f.Run<CPatternLeaderWings>(139);  // counters 0..138
    EXPECT_FLOAT_EQ(f[0].Z(), 20.0f - 0.25f * 89.0f);
    EXPECT_FLOAT_EQ(f[0].X(), 0.0f);
    f.Run<CPatternLeaderWings>();  // 139
    EXPECT_FLOAT_EQ(f[0].velocityZ, 0.2f - 0.01f);
    EXPECT_FLOAT_EQ(f[0].Z(), -2.25f + (0.2f - 0.01f));
    f.Run<CPatternLeaderWings>(2);  // 140, 141
    for (int j = 0; j < 7; ++j) EXPECT_EQ(f.Bullet(0, j).alive, 0) << j;
    const float zBefore = f[0].Z();
    f.Run<CPatternLeaderWings>();  // 142: the fan leaves before the leader moves
    for (int j = 0; j < 7; ++j) EXPECT_EQ(f.Bullet(0, j).alive, 1) << j;
    // Bullet 3 flies straight down the field at 0.3 from 0.8 ahead of the leader.
    EXPECT_NEAR(f.Bullet(0, 3).X(), 0.0f, 1e-3);
    EXPECT_NEAR(f.Bullet(0, 3).Z(), zBefore + 0.8f - 0.3f, 1e-3);
}

TEST_F(WeaveTest, DiagonalColumnsLayOutTwoColumnsAndRows) {
    struct Start {
        int index;
        float x, z;
    };
    const Start starts[] = {{0, 13.0f, 14.0f},  {1, -13.0f, 14.0f}, {2, 13.0f, 17.0f},
                            {7, -13.0f, 23.0f}, {8, 16.0f, 14.0f},  {9, -16.0f, 14.0f}};
    TestFormation f(10, 0);
    f.Run<CPatternDiagonalColumns>();
    for (const Start& s : starts) {
        SCOPED_TRACE(s.index);
        const bool even = s.index % 2 == 0;
        CEntity& m = f[s.index];
        EXPECT_EQ(m.memberFrame, 1);
        EXPECT_FLOAT_EQ(m.X(), s.x + (even ? -0.15f : 0.15f));
        EXPECT_FLOAT_EQ(m.Z(), s.z - 0.25f);
        EXPECT_FLOAT_EQ(m.Y(), 0.0f);
        // The heading is used as it is, not negated: sin of both headings is about -0.707.
        const float angle = even ? 3.925f : 5.495f;
        EXPECT_NEAR(m.transform.m[0][0], std::cos(angle), 1e-6);
        EXPECT_NEAR(m.transform.m[2][0], std::sin(angle), 1e-6);
        EXPECT_LT(m.transform.m[2][0], 0.0f);
    }
}

}  // namespace
