/*
 * Checks four flight patterns by comparing counters, speeds and positions with values worked out
 * here from the same constants. The circling steps and the dive are tried one call at a time
 * through tables of cases. The cross-circle and side-entry patterns run frame after frame on a
 * TestFormation, where later members wait by counting up from a negative memberFrame. Those tests
 * continue from the state left by earlier runs, so the order and number of Run calls matter.
 */
#include <cmath>

#include "TestFormation.h"
#include "patterns/PatternCircle.h"
#include "patterns/PatternCrossCircle.h"
#include "patterns/PatternSideEntry.h"
#include "patterns/PatternSingleDive.h"
#include "patterns/ShotId.h"

namespace {

using CircleSweepTest = FormationTest;

// angle is orbitAngle before the step and expectedAngle after it; u is the heading, the new angle
// plus 4.71 for counter-clockwise and minus 4.71 for clockwise.
struct CircleCase {
    const char* name;
    void (*apply)(CEntity&, int);
    float angle;
    float expectedAngle;
    float u;
};

const CircleCase kCircles[] = {
    {"ccw wraps at once", ApplyTo<CPatternCircleCcw>, 4.71f, 4.71f + 0.0471f - 6.28f, 4.71f + 0.0471f - 6.28f + 4.71f},
    {"ccw no wrap", ApplyTo<CPatternCircleCcw>, 0.5f, 0.5f + 0.0471f, 0.5f + 0.0471f + 4.71f},
    {"cw wraps at once", ApplyTo<CPatternCircleCw>, 4.71f, 4.71f - 0.0471f + 6.28f, 4.71f - 0.0471f + 6.28f - 4.71f},
    {"cw no wrap", ApplyTo<CPatternCircleCw>, 6.0f, 6.0f - 0.0471f, 6.0f - 0.0471f - 4.71f},
};

TEST_F(CircleSweepTest, CircleStepsAlongAFlattenedLoopFacingItsWay) {
    for (const CircleCase& c : kCircles) {
        SCOPED_TRACE(c.name);
        CDrivenEntity e;
        e.X() = 1.0f;
        e.Z() = 2.0f;
        e.orbitAngle = c.angle;
        e.orbitRadius = 0.4f;
        c.apply(e, 1);
        EXPECT_FLOAT_EQ(e.orbitAngle, c.expectedAngle);
        EXPECT_NEAR(e.orbitCos, std::cos(c.u), 1e-6);
        EXPECT_NEAR(e.orbitSin, std::sin(c.u), 1e-6);
        // orbitRadius acts as the length of one step, not as a distance from a centre; scaling the
        // z part by 0.6 flattens the loop.
        EXPECT_FLOAT_EQ(e.X(), 1.0f + 0.4f * e.orbitCos);
        EXPECT_FLOAT_EQ(e.Z(), 2.0f + 0.4f * e.orbitSin * 0.6f);
        EXPECT_NEAR(-e.transform.m[2][0], e.orbitCos, 6e-3);
        EXPECT_NEAR(-e.transform.m[2][2], e.orbitSin, 6e-3);
    }
    // The wrap of the first case leaves u at about 3.187.
    EXPECT_NEAR(kCircles[0].u, 3.187f, 1e-3);
}

TEST_F(CircleSweepTest, CrossCircleFliesToTheCentreThenCircles) {
    TestFormation f(4, 0);
    f.Run<CPatternCrossCircle>();
    // Even members enter from x = 8 and odd ones from -8. Pair 1 starts ten frames later, so after
    // one frame it reads -9 and has not moved.
    EXPECT_FLOAT_EQ(f[0].X(), 8.0f - 0.2f);
    EXPECT_FLOAT_EQ(f[1].X(), -8.0f + 0.2f);
    EXPECT_FLOAT_EQ(f[0].Z(), 15.0f - 0.1f);
    EXPECT_EQ(f[2].memberFrame, -9);
    EXPECT_FLOAT_EQ(f[3].X(), -8.0f);
    EXPECT_EQ(f.group.memberFrame, 1);

    // The crossing is tested before the move: from 0.1 the member still flies straight to -0.1,
    // and patternStarted changes one frame later.
    f[0].X() = 0.1f;
    f.Run<CPatternCrossCircle>();  // still right of the centre: straight
    EXPECT_FLOAT_EQ(f[0].X(), 0.1f - 0.2f);
    EXPECT_EQ(f[0].patternStarted, 0);
    const float z = f[0].Z();
    f.Run<CPatternCrossCircle>();  // crossed: the first circling step already moves it
    EXPECT_EQ(f[0].patternStarted, 1);
    EXPECT_FLOAT_EQ(f[0].orbitRadius, 0.4f);
    // u comes to about 6.233, so the first circling step heads almost straight along positive x.
    const float u = 4.71f - 0.0471f + 6.28f - 4.71f;  // clockwise for even members
    EXPECT_FLOAT_EQ(f[0].orbitAngle, 4.71f - 0.0471f + 6.28f);
    EXPECT_NEAR(f[0].X(), -0.1f + 0.4f * std::cos(u), 1e-6);
    EXPECT_NEAR(f[0].Z(), z + 0.4f * std::sin(u) * 0.6f, 1e-6);

    // Pair 1's odd member circles counter-clockwise on a wider loop.
    float before = f[3].X();
    // before keeps the x from the start of the frame in which circling begins, the base for the
    // step checked below. Member 3 needs about 10 frames of waiting and 40 of flight, so 200 is
    // ample.
    while (f[3].patternStarted == 0 && f.group.memberFrame < 200) {
        before = f[3].X();
        f.Run<CPatternCrossCircle>();
    }
    EXPECT_GE(before, 0.0f);
    EXPECT_FLOAT_EQ(f[3].orbitRadius, 0.1f + 0.4f);
    const float ccw = 4.71f + 0.0471f - 6.28f;
    EXPECT_FLOAT_EQ(f[3].orbitAngle, ccw);
    EXPECT_NEAR(f[3].X(), before + 0.5f * std::cos(ccw + 4.71f), 1e-6);
}

TEST_F(CircleSweepTest, CrossCircleLeavesAlongItsLastHeadingFromCounter485) {
    TestFormation f(2, 0);
    // Crossing 8 units at 0.2 a frame takes about 40 frames, so member 0 is circling well before
    // frame 60.
    f.Run<CPatternCrossCircle>(60);
    ASSERT_EQ(f[0].patternStarted, 1);
    f[0].memberFrame = 485;
    const float x = f[0].X(), z = f[0].Z(), c = f[0].orbitCos, s = f[0].orbitSin;
    f.Run<CPatternCrossCircle>();
    EXPECT_FLOAT_EQ(f[0].X(), x + c * 0.6f);
    // 0.36 is the exit speed 0.6 times the flattening 0.6.
    EXPECT_FLOAT_EQ(f[0].Z(), z + s * 0.36f);
    EXPECT_FLOAT_EQ(f[0].orbitCos, c);
    EXPECT_EQ(f[0].alive, 1);
    f[0].Z() = -14.9f;
    // Heading straight down, the next step goes from -14.9 to -15.26, where the member is retired.
    f[0].orbitSin = -1.0f;
    f.Run<CPatternCrossCircle>();
    EXPECT_EQ(f[0].alive, 0);
}

struct DiveCase {
    const char* name;
    int32_t memberFrame;
    float z;
    int32_t depth;
    float expectedVz;
    float expectedZ;
    int expectedAlive;
    int childAlive;
};

// The release needs a memberDepth above 0. In the last row the member reaches 15.057 and is
// retired in the very call that releases its bullet.
const DiveCase kDives[] = {
    {"counter 99 untouched", 99, 0.0f, 1, 0.1f, 0.0f, 1, 0},
    {"brakes", 120, 0.0f, 1, 0.1f - 0.005f, 0.1f - 0.005f, 1, 0},
    {"climbs and releases", 150, 0.0f, 1, 0.1f + 0.007f, 0.1f + 0.007f, 1, 1},
    {"climbs without bullets", 150, 0.0f, 0, 0.1f + 0.007f, 0.1f + 0.007f, 1, 0},
    {"retired above the field", 150, 14.95f, 1, 0.1f + 0.007f, 14.95f + (0.1f + 0.007f), 0, 1},
};

TEST_F(CircleSweepTest, SingleDiveBrakesThenClimbsAway) {
    for (const DiveCase& c : kDives) {
        SCOPED_TRACE(c.name);
        TestFormation f(1, 1);
        CEntity& m = f[0];
        m.memberFrame = c.memberFrame;
        m.memberDepth = c.depth;
        m.X() = 2.0f;
        m.Z() = c.z;
        m.velocityX = c.memberFrame > 99 ? 0.5f : 0.0f;
        m.velocityZ = 0.1f;
        ApplyTo<CPatternSingleDive>(m);
        // A single application reads the counter without advancing it.
        EXPECT_EQ(m.memberFrame, c.memberFrame);
        EXPECT_FLOAT_EQ(m.velocityZ, c.expectedVz);
        EXPECT_FLOAT_EQ(m.Z(), c.expectedZ);
        EXPECT_FLOAT_EQ(m.X(), c.memberFrame > 99 ? 2.5f : 2.0f);
        EXPECT_EQ(m.alive, c.expectedAlive);
        EXPECT_EQ(f.Bullet(0, 0).alive, c.childAlive);
        // Released from where the member stood before its move.
        if (c.childAlive == 1) {
            EXPECT_FLOAT_EQ(f.Bullet(0, 0).X(), 2.0f);
        }
    }
}

TEST_F(CircleSweepTest, SideEntryRisesTurnsBackThenDivesAway) {
    TestFormation f(4, 2);
    for (int i = 0; i < 4; ++i) f[i].mode = ModeOf(ShotId::Homing);
    // A stray entry in the matrix shows that the start step resets it.
    f[0].transform.m[0][1] = 0.5f;
    f.Run<CPatternSideEntry>();
    EXPECT_EQ(f[0].transform.m[0][1], 0.0f);
    EXPECT_EQ(f.group.patternStarted, 1);
    EXPECT_EQ(f.group.groupFrame, 1);
    EXPECT_EQ(f.group.memberFrame, 1);
    EXPECT_FLOAT_EQ(f[0].velocityZ, 0.8f - 0.02f);
    EXPECT_FLOAT_EQ(f[0].X(), 18.0f - 0.3f);
    EXPECT_FLOAT_EQ(f[0].Z(), -10.0f + (0.8f - 0.02f));
    EXPECT_FLOAT_EQ(f[1].X(), -18.0f + 0.3f);
    EXPECT_EQ(f[2].memberFrame, -24);
    EXPECT_FLOAT_EQ(f[2].X(), 18.0f);
    EXPECT_FLOAT_EQ(f[2].Z(), -10.0f);

    // With the first call this makes 50 frames: velocityZ is 0.8 - 50 * 0.02 = -0.2 and the next
    // frame reads counter 50.
    f.Run<CPatternSideEntry>(49);  // to counter 49
    EXPECT_NEAR(f[0].velocityZ, -0.2f, 1e-5);
    EXPECT_EQ(f.Bullet(0, 0).alive, 0);
    const float vx = f[0].velocityX, vz = f[0].velocityZ, x = f[0].X();
    f.Run<CPatternSideEntry>();  // 50: the counter jumps, the bullets leave
    EXPECT_EQ(f[0].memberFrame, 131);
    EXPECT_FLOAT_EQ(f[0].velocityX, vx * 0.25f);
    EXPECT_FLOAT_EQ(f[0].velocityZ, vz - 0.005f);
    EXPECT_FLOAT_EQ(f[0].X(), x + vx * 0.25f);
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const CEntity& b = f.Bullet(0, j);
        EXPECT_EQ(b.alive, 1);
        EXPECT_EQ(b.memberFrame, 1);
        // The tolerance allows a turn to either side of the release angle.
        EXPECT_NEAR(b.orbitAngle, j == 0 ? 0.785f : 2.355f, 0.0472f);  // one homing turn
        EXPECT_NEAR(b.orbitRadius, 0.05f + 0.001f, 1e-6);
    }
    EXPECT_EQ(f[0].groupFrame, 1);

    // From the dive's counter 150 the bullets are driven twice per frame.
    f.Run<CPatternSideEntry>(18);  // 131 to 148... the member now reads 149
    const int32_t before = f.Bullet(0, 0).memberFrame;
    f.Run<CPatternSideEntry>();  // 149
    // One drive at 149 and two at 150 add up to the 3 expected below.
    EXPECT_EQ(f.Bullet(0, 0).memberFrame, before + 1);
    f.Run<CPatternSideEntry>();  // 150
    EXPECT_EQ(f.Bullet(0, 0).memberFrame, before + 3);

    while (f[0].alive == 1 && f.group.memberFrame < 400) f.Run<CPatternSideEntry>();
    // If the 400-frame bound ends the loop first, this check fails instead of the test hanging.
    EXPECT_EQ(f[0].alive, 0);
    EXPECT_GT(f[0].Z(), 15.0f);
}

}  // namespace
