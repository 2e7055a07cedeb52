/*
 * Checks the falling-debris patterns by predicting their random draws. Each prediction uses a copy
 * of the shared generator and repeats the pattern's draws in the same order, so start positions
 * and speeds can be compared exactly, and equal generator states afterwards show that no draw was
 * added or left out. Members start five frames apart through negative memberFrame values. Drift
 * and rain members are retired below their lower limit, while recycled ones are drawn anew and
 * return to the top.
 */
#include <cmath>

#include "PatternFixture.h"
#include "patterns/PatternDebris.h"
#include "platform/graphics/MathUtil.h"

namespace {

using DebrisTest = PatternTest;

struct DebrisDraw {
    float x, vx, vz, angle;
};

// The order x, velocityX, velocityZ, angle must match the pattern's, or every later value shifts.
// x is a whole number from -15 to 15, velocityX one of -0.15, -0.05, 0.05 and 0.15, velocityZ 0 to
// -0.09.
DebrisDraw DrawDebris(CRandomGenerator& g) {
    DebrisDraw d;
    d.x = static_cast<float>(g.Rand() % 31) - 15.0f;
    d.vx = static_cast<float>(g.Rand() % 4) * 0.1f - 0.15f;
    d.vz = static_cast<float>(g.Rand() % 10) * -0.01f;
    d.angle = static_cast<float>(g.Rand() % 360) * 0.017444445f;
    return d;
}

// Formations 9 and 18: tyubox debris built as shootable members.
TEST_F(DebrisTest, DebrisDriftInitAndFirstFrames) {
    CFormation group;
    const auto m = pool.Fill<CFormation>(&group, 4);
    // Taken by value and before the pattern runs, so drawing from it leaves the shared generator
    // where the pattern will start.
    CRandomGenerator expect = SharedRandom();
    DebrisDraw d[4];
    // The first frame draws for all four members, including those still waiting to move.
    for (DebrisDraw& di : d) di = DrawDebris(expect);
    ApplyPattern<CPatternDebrisDrift>(&group);
    EXPECT_EQ(SharedRandom().State(), expect.State());
    EXPECT_EQ(group.patternStarted, 1);
    EXPECT_EQ(group.memberFrame, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m[i]->alive, 1);
        EXPECT_EQ(m[i]->memberFrame, -5 * i + 1);
        EXPECT_EQ(m[i]->velocityX, d[i].vx);
        EXPECT_EQ(m[i]->velocityZ, d[i].vz);
        EXPECT_EQ(m[i]->orbitAngle, d[i].angle);
        const bool moved = i == 0;
        EXPECT_EQ(m[i]->X(), moved ? d[i].x + d[i].vx : d[i].x) << i;
        // The parentheses matter because the comparison is exact: the fixed fall of 0.2 is taken
        // off first, then the drift is added, and another order could round differently.
        EXPECT_EQ(m[i]->Z(), moved ? (18.0f - 0.2f) + d[i].vz : 18.0f) << i;
    }
    gfx::Matrix tilt;
    gfx::MatrixRotationY(&tilt, d[0].angle);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m[0]->transform.m[r][c], tilt.m[r][c]);
    }
    // Member 3 waits 15 frames; its first move is in the frame its counter reads 0.
    for (int f = 1; f < 15; ++f) ApplyPattern<CPatternDebrisDrift>(&group);
    // After 15 frames member 3 has counted from -15 to 0 but has not moved; the next frame is the
    // first to read 0.
    EXPECT_EQ(m[3]->Z(), 18.0f);
    ApplyPattern<CPatternDebrisDrift>(&group);
    EXPECT_EQ(m[3]->Z(), (18.0f - 0.2f) + d[3].vz);
    // Later frames of the drift pattern draw nothing.
    EXPECT_EQ(SharedRandom().State(), expect.State());
}

TEST_F(DebrisTest, DebrisDriftVelocitiesComeFromTheirSets) {
    CFormation group;
    const auto m = pool.Fill<CFormation>(&group, 100);
    ApplyPattern<CPatternDebrisDrift>(&group);
    for (CFormation* e : m) {
        const float vx = e->velocityX;
        const bool inSet = std::fabs(vx + 0.15f) < 1e-6 || std::fabs(vx + 0.05f) < 1e-6 ||
                           std::fabs(vx - 0.05f) < 1e-6 || std::fabs(vx - 0.15f) < 1e-6;
        EXPECT_TRUE(inSet) << vx;
        EXPECT_LE(e->velocityZ, 0.0f);
        EXPECT_GE(e->velocityZ, -0.0901f);
        EXPECT_GE(e->orbitAngle, 0.0f);
        // The largest draw gives 359 * 0.017444445, about 6.263.
        EXPECT_LT(e->orbitAngle, 6.28f);
    }
}

TEST_F(DebrisTest, DebrisKeepsItsTiltAndRetiresBelowMinusSixteen) {
    CFormation group;
    CFormation* m = pool.Fill<CFormation>(&group, 1)[0];
    ApplyPattern<CPatternDebrisDrift>(&group);
    const gfx::Matrix first = m->transform;
    int frames = 1;
    while (m->alive == 1 && frames < 500) {
        const float z = m->Z();
        ApplyPattern<CPatternDebrisDrift>(&group);
        ++frames;
        // The limit is tested on the position after the move, and -16 itself still counts as
        // inside.
        EXPECT_EQ(m->alive, m->Z() < -16.0f ? 0 : 1) << "from z " << z;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(m->transform.m[r][c], first.m[r][c]);
        }
    }
    // 34 units at 0.2 to 0.29 a frame.
    EXPECT_GE(frames, 34 / 0.29f);
    // At exactly 0.2 a frame, 170 moves only reach -16, so one more is needed to get below it.
    EXPECT_LE(frames, 34 / 0.2f + 1);
}

TEST_F(DebrisTest, WaitingMemberIsNeitherMovedNorEdgeTested) {
    CFormation group;
    const auto m = pool.Fill<CFormation>(&group, 2);
    ApplyPattern<CPatternDebrisDrift>(&group);
    // -17 is already past the retiring limit, so a test made during the wait would clear alive.
    SetPosition(m[1], 3.0f, -17.0f);
    ApplyPattern<CPatternDebrisDrift>(&group);
    EXPECT_EQ(m[1]->alive, 1);
    EXPECT_EQ(m[1]->X(), 3.0f);
    EXPECT_EQ(m[1]->Z(), -17.0f);
    EXPECT_EQ(m[1]->memberFrame, -3);
}

// Formation 20: 36 E005 drops.
TEST_F(DebrisTest, RainFallsStraightWithoutTurning) {
    CFormation group;
    const auto m = pool.Fill<CFormation>(&group, 3);
    // A rotation set beforehand shows that rain leaves the matrix's turn alone, even in its start
    // step.
    for (CFormation* e : m) gfx::MatrixRotationY(&e->transform, 0.7f);
    CRandomGenerator expect = SharedRandom();
    float x[3], vz[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = static_cast<float>(expect.Rand() % 31) - 15.0f;
        // Rain makes two draws per member, with no velocityX or angle; its drift reaches -0.19 on
        // top of a fixed fall of 0.4.
        vz[i] = static_cast<float>(expect.Rand() % 20) * -0.01f;
    }
    ApplyPattern<CPatternRain>(&group);
    EXPECT_EQ(SharedRandom().State(), expect.State());
    EXPECT_EQ(m[0]->Z(), (18.0f - 0.4f) + vz[0]);
    EXPECT_EQ(m[1]->Z(), 18.0f);
    EXPECT_EQ(m[1]->memberFrame, -4);
    // Member 2 waits 10 frames and then needs at most about 86 to fall 34 units, so 200 frames
    // retire all three.
    for (int f = 1; f < 200; ++f) ApplyPattern<CPatternRain>(&group);
    gfx::Matrix turned;
    gfx::MatrixRotationY(&turned, 0.7f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m[i]->X(), x[i]);
        EXPECT_EQ(m[i]->velocityX, 0.0f);
        EXPECT_EQ(m[i]->alive, 0);
        EXPECT_LT(m[i]->Z(), -16.0f);
        EXPECT_EQ(m[i]->transform.m[0][0], turned.m[0][0]);
        EXPECT_EQ(m[i]->transform.m[2][0], turned.m[2][0]);
    }
}

// Formation 31 has 52 members; the straight-falling rule starts at index 100.
TEST_F(DebrisTest, RecycleDrawsInOrderAndKeepsTheLateMembersStraightOnTheLeft) {
    CFormation group;
    const auto m = pool.Fill<CFormation>(&group, 102);
    CRandomGenerator expect = SharedRandom();
    for (int i = 0; i < 100; ++i) DrawDebris(expect);
    // Member 100: x, velocityX and velocityZ as for debris, then x again in the left half.
    expect.Rand();
    expect.Rand();
    const float lateVz = static_cast<float>(expect.Rand() % 10) * -0.01f;
    // The second x replaces the first and lies between -15 and -1. No angle is drawn, so the late
    // member uses four draws like the others, but with a different last one.
    const float lateX = static_cast<float>(expect.Rand() % 15) - 15.0f;
    ApplyPattern<CPatternDebrisRecycle>(&group);
    EXPECT_EQ(m[100]->velocityZ, lateVz);
    EXPECT_EQ(m[100]->X(), lateX);
    EXPECT_EQ(m[100]->memberFrame, -499);
    // Member 100 waits 500 frames, which leaves about 2000 for falling and coming back, so the
    // checks also cover values drawn again.
    for (int f = 1; f < 2500; ++f) {
        ApplyPattern<CPatternDebrisRecycle>(&group);
        for (int i = 100; i < 102; ++i) {
            ASSERT_EQ(m[i]->velocityX, 0.0f);
            ASSERT_GE(m[i]->X(), -15.0f);
            ASSERT_LE(m[i]->X(), -1.0f);
            ASSERT_EQ(m[i]->orbitAngle, 0.0f);
            ASSERT_EQ(m[i]->transform.m[0][0], 1.0f);
        }
    }
    for (CFormation* e : m) EXPECT_EQ(e->alive, 1);
}

TEST_F(DebrisTest, RecycleRespawnsBelowMinusTwentyFiveWithoutTouchingAlive) {
    CFormation group;
    const auto m = pool.Fill<CFormation>(&group, 101);
    ApplyPattern<CPatternDebrisRecycle>(&group);
    for (int i : {0, 100}) {
        m[i]->memberFrame = 3;
        // Cleared by hand, to show that a respawn does not set it again and that a member with
        // alive at 0 is still driven.
        m[i]->alive = 0;
        SetPosition(m[i], 4.0f, -24.8f);
        m[i]->velocityX = 0.0f;
        m[i]->velocityZ = -0.05f;
    }
    m[1]->memberFrame = 3;
    // The move takes off 0.4 and the drift of 0.05, giving -24.95.
    SetPosition(m[1], 4.0f, -24.5f);  // lands above -25 less its own drift: stays
    m[1]->velocityZ = -0.05f;
    m[1]->velocityX = 0.05f;
    CRandomGenerator expect = SharedRandom();
    // Members 2 to 99 are still waiting and member 1 stays above the limit, so member 0's draws
    // are followed directly by those of member 100.
    const DebrisDraw first = DrawDebris(expect);
    expect.Rand();  // x and velocityX, both replaced for a late member
    expect.Rand();
    const float lateVz = static_cast<float>(expect.Rand() % 10) * -0.01f;
    const float lateX2 = static_cast<float>(expect.Rand() % 15) - 15.0f;
    ApplyPattern<CPatternDebrisRecycle>(&group);
    EXPECT_EQ(SharedRandom().State(), expect.State());
    // Exactly 18: the respawned member does not also fall in this frame.
    EXPECT_EQ(m[0]->Z(), 18.0f);
    EXPECT_EQ(m[0]->X(), first.x);
    EXPECT_EQ(m[0]->velocityX, first.vx);
    EXPECT_EQ(m[0]->velocityZ, first.vz);
    EXPECT_EQ(m[0]->orbitAngle, first.angle);
    EXPECT_EQ(m[0]->alive, 0);
    EXPECT_FLOAT_EQ(m[1]->Z(), -24.95f);
    EXPECT_FLOAT_EQ(m[1]->X(), 4.05f);
    EXPECT_EQ(m[100]->Z(), 18.0f);
    EXPECT_EQ(m[100]->X(), lateX2);
    EXPECT_EQ(m[100]->velocityX, 0.0f);
    EXPECT_EQ(m[100]->velocityZ, lateVz);
    EXPECT_EQ(m[100]->alive, 0);
}

}  // namespace
