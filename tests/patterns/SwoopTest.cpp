/*
 * Steps five movement patterns frame by frame and compares positions, velocities, angles and
 * scales with worked numbers. ApplyTo and Run build a fresh pattern object for each frame, so
 * whatever lasts between frames (started flag, counter, velocity, angle) lives in the entity,
 * where the tests read it or plant it. Frame counts add up within a test: adding or dropping one
 * Run shifts the counters expected after it. The aim starts at the origin, and tests move it
 * between frames to show when a pattern samples it.
 */
#include <cmath>

#include "TestFormation.h"
#include "patterns/PatternAimedDash.h"
#include "patterns/PatternSpinPulse.h"
#include "patterns/PatternSwoopAimFire.h"
#include "patterns/PatternSwoopDash.h"
#include "patterns/PatternSwoopSpin.h"

namespace {

using SwoopTest = FormationTest;

// One start position and aim point, then the state expected after a single frame.
struct DashCase {
    const char* name;
    float x, z, aimX, aimZ;
    int alive;
    float vx, vz, endX, endZ;
};

// For "3-4-5" the offset to the aim is (-3, -4) with length 5; scaled to 0.5 it gives (-0.3,
// -0.4), so the entity ends at (2.7, 3.6). A start exactly on an edge (x = 18, z = -16) already
// counts as outside: the velocity is set, but the entity is retired without moving. On the aim
// point the length is zero, and the velocity must come out as 0 rather than NaN.
const DashCase kDashes[] = {
    {"straight down", 0.0f, 10.0f, 0.0f, 0.0f, 1, 0.0f, -0.5f, 0.0f, 9.5f},
    {"3-4-5", 3.0f, 4.0f, 0.0f, 0.0f, 1, -0.3f, -0.4f, 2.7f, 3.6f},
    {"on the x edge", 18.0f, 0.0f, 0.0f, 0.0f, 0, -0.5f, 0.0f, 18.0f, 0.0f},
    {"on the z edge", 0.0f, -16.0f, 0.0f, 0.0f, 0, 0.0f, 0.5f, 0.0f, -16.0f},
    {"on the player", 2.0f, -3.0f, 2.0f, -3.0f, 0, 0.0f, 0.0f, 2.0f, -3.0f},
};

TEST_F(SwoopTest, AimedDashFliesAtHalfAUnitOrRetiresOutsideTheBox) {
    for (const DashCase& c : kDashes) {
        SCOPED_TRACE(c.name);
        SetAim(c.aimX, c.aimZ);
        CDrivenEntity e;
        e.alive = 1;
        e.X() = c.x;
        e.Z() = c.z;
        ApplyTo<CPatternAimedDash>(e);
        EXPECT_EQ(e.patternStarted, 1);
        EXPECT_EQ(e.alive, c.alive);
        EXPECT_FLOAT_EQ(e.velocityX, c.vx);
        EXPECT_FLOAT_EQ(e.velocityZ, c.vz);
        EXPECT_FLOAT_EQ(e.X(), c.endX);
        EXPECT_FLOAT_EQ(e.Z(), c.endZ);
    }
}

TEST_F(SwoopTest, AimedDashAimsOnceUntilReArmed) {
    CDrivenEntity e;
    e.X() = 3.0f;
    e.Z() = 4.0f;
    ApplyTo<CPatternAimedDash>(e);
    SetAim(-10.0f, 0.0f);
    ApplyTo<CPatternAimedDash>(e);
    EXPECT_FLOAT_EQ(e.velocityX, -0.3f);
    EXPECT_FLOAT_EQ(e.X(), 2.7f - 0.3f);
    // Clearing the flag makes the next frame aim again, from about (2.4, 3.2): the offset (-12.4,
    // -3.2) has length 12.8, so velocityX is about -0.48.
    e.patternStarted = 0;
    ApplyTo<CPatternAimedDash>(e);
    EXPECT_LT(e.velocityX, -0.45f);  // now toward (-10, 0)
}

// Follows member 0 through wait, swoop, brake, climb, hover and dash. The number in each step's
// comment is the counter the frame reads, one less than the memberFrame it leaves behind.
TEST_F(SwoopTest, SwoopDashTimeline) {
    TestFormation f(4, 0);
    f.Run<CPatternSwoopDash>();
    const float xs[4] = {3.0f, -4.0f, 5.0f, -6.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(f[i].X(), xs[i]) << i;
        EXPECT_FLOAT_EQ(f[i].Z(), 14.0f) << i;
        EXPECT_FLOAT_EQ(f[i].velocityX, i % 2 == 0 ? -0.2f : 0.2f) << i;
        // Member i starts at -5 * i, and the layout frame already counts once: member 3 goes from
        // -15 to -14.
        EXPECT_EQ(f[i].memberFrame, -5 * i + 1) << i;
    }
    EXPECT_EQ(f.group.memberFrame, 1);
    f.Run<CPatternSwoopDash>(49);  // counters up to 49: still
    EXPECT_FLOAT_EQ(f[0].X(), 3.0f);
    f.Run<CPatternSwoopDash>();  // 50: swoop
    EXPECT_FLOAT_EQ(f[0].X(), 3.0f - 0.2f);
    EXPECT_FLOAT_EQ(f[0].Z(), 14.0f - 0.5f);
    f.Run<CPatternSwoopDash>(19);  // to 69
    // Twenty swoop frames, 50 to 69: x = 3 - 20 * 0.2 and z = 14 - 20 * 0.5.
    EXPECT_NEAR(f[0].X(), -1.0f, 1e-4);
    EXPECT_NEAR(f[0].Z(), 4.0f, 1e-4);
    f.Run<CPatternSwoopDash>();  // 70: brake
    EXPECT_FLOAT_EQ(f[0].velocityZ, -0.5f + 0.02f);
    f.Run<CPatternSwoopDash>(24);  // to 94: stopped
    // Twenty-five brakes of 0.02, counters 70 to 94, cancel the -0.5. The same step goes on
    // through 129 and would reach 35 * 0.02 = 0.7 upward.
    EXPECT_NEAR(f[0].velocityZ, 0.0f, 1e-5);
    f.Run<CPatternSwoopDash>(35);  // to 129: climbing back
    EXPECT_GT(f[0].velocityZ, 0.6f);
    const float hoverX = f[0].X(), hoverZ = f[0].Z();
    f.Run<CPatternSwoopDash>(41);  // 130 to 170: hover
    EXPECT_FLOAT_EQ(f[0].X(), hoverX);
    EXPECT_FLOAT_EQ(f[0].Z(), hoverZ);
    // Moved just before counter 171, so the check below passes only if the dash samples the aim in
    // that very frame, measured from the hover position.
    SetAim(0.0f, -10.0f);
    f.Run<CPatternSwoopDash>();  // 171: dash at the player
    const float dx = 0.0f - hoverX, dz = -10.0f - hoverZ, len = std::hypot(dx, dz);
    EXPECT_NEAR(f[0].velocityX, 0.5f * dx / len, 1e-6);
    EXPECT_NEAR(f[0].velocityZ, 0.5f * dz / len, 1e-6);
    EXPECT_FLOAT_EQ(f[0].X(), hoverX + f[0].velocityX);
    // It flies on past the aim point and is retired below z = -15, inside the dash's box.
    while (f[0].alive == 1 && f[0].memberFrame < 400) f.Run<CPatternSwoopDash>();
    EXPECT_EQ(f[0].alive, 0);
    // A dash frame covers at most 0.5, so the first position below -15 is still above -16, the
    // edge at which the aimed dash itself retires.
    EXPECT_LT(f[0].Z(), -15.0f);
    EXPECT_GT(f[0].Z(), -16.0f);
}

// Row 2 of the matrix is where local +z ends up, here (-sin, cos) of the angle. A quarter turn is
// the short value 1.57, which leaves a cosine near 0.0008, hence the 1e-3 tolerance.
TEST_F(SwoopTest, FaceAlongAimedTurnsTheLocalPlusZAxis) {
    CDrivenEntity e;
    FaceAlongAimed(&e, 0.0f, 1.0f);
    EXPECT_NEAR(e.orbitAngle, 0.0f, 1e-3);
    EXPECT_NEAR(e.transform.m[2][0], 0.0f, 1e-3);
    EXPECT_NEAR(e.transform.m[2][2], 1.0f, 1e-3);
    FaceAlongAimed(&e, -1.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.orbitAngle, 1.57f);
    EXPECT_NEAR(e.transform.m[2][0], -1.0f, 1e-3);
    EXPECT_NEAR(e.transform.m[2][2], 0.0f, 1e-3);
}

TEST_F(SwoopTest, SwoopAimFireFacesThePlayerReleasesEscortsAndDashes) {
    // Only member 0 carries bullets; the other three just fly the layout.
    TestFormation f({4, 0, 0, 0});
    f.Run<CPatternSwoopAimFire>();
    const float xs[4] = {-2.0f, 2.0f, 2.0f, -2.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(f[i].X(), xs[i]) << i;
        EXPECT_FLOAT_EQ(f[i].Z(), 15.0f + 3.0f * i) << i;
        EXPECT_EQ(f[i].memberFrame, -15 * i + 1) << i;
    }
    f.Run<CPatternSwoopAimFire>(49);
    EXPECT_EQ(f[0].transform.m[0][0], 1.0f);  // not turned yet
    SetAim(0.0f, -10.0f);
    f.Run<CPatternSwoopAimFire>();  // 50
    EXPECT_FLOAT_EQ(f[0].X(), -2.0f - 0.005f);
    EXPECT_FLOAT_EQ(f[0].Z(), 15.0f + (-0.6f + 0.01f));
    // The offset to the player is (2, -25), and atan(2 / 25) is about 0.0798. Added to the short
    // pi 3.14 that gives 3.2198; full pi would give 3.2214, outside the tolerance.
    EXPECT_NEAR(f[0].orbitAngle, 3.219f, 1e-3);
    // The local +z axis points at the player, from the position before the move.
    const float len = std::hypot(2.0f, -25.0f);
    EXPECT_NEAR(f[0].transform.m[2][0], 2.0f / len, 6e-3);
    EXPECT_NEAR(f[0].transform.m[2][2], -25.0f / len, 6e-3);

    f.Run<CPatternSwoopAimFire>(50);  // to 100: hover
    const float hoverX = f[0].X(), hoverZ = f[0].Z();
    f.Run<CPatternSwoopAimFire>(19);  // to 119
    EXPECT_FLOAT_EQ(f[0].X(), hoverX);
    EXPECT_EQ(f.Bullet(0, 0).alive, 0);
    f.Run<CPatternSwoopAimFire>();  // 120: the escorts leave in pairs
    EXPECT_EQ(f.Bullet(0, 0).alive, 1);
    EXPECT_EQ(f.Bullet(0, 1).alive, 1);
    // Only bullets 0 and 1 leave at counter 120; the second pair is still waiting.
    EXPECT_EQ(f.Bullet(0, 2).alive, 0);
    EXPECT_EQ(f[0].patternStarted, 1);

    f.Run<CPatternSwoopAimFire>(339);  // to 459
    EXPECT_EQ(f[0].memberFrame, 460);
    const float angle = f[0].orbitAngle;
    SetAim(4.0f, -12.0f);
    f.Run<CPatternSwoopAimFire>();  // 460: the dash aims anew, the escorts take its velocity
    const float dx = 4.0f - hoverX, dz = -12.0f - hoverZ, dlen = std::hypot(dx, dz);
    EXPECT_NEAR(f[0].velocityX, 0.5f * dx / dlen, 1e-6);
    EXPECT_NEAR(f[0].velocityZ, 0.5f * dz / dlen, 1e-6);
    EXPECT_FLOAT_EQ(f[0].X(), hoverX + f[0].velocityX);
    // The dash changes the velocity but not the heading, which stays as it was before the aim
    // moved.
    EXPECT_FLOAT_EQ(f[0].orbitAngle, angle);
    EXPECT_EQ(f.Bullet(0, 0).velocityX, f[0].velocityX);
    EXPECT_EQ(f.Bullet(0, 0).velocityZ, f[0].velocityZ);
}

TEST_F(SwoopTest, SwoopSpinSpreadsHoversThenSpinsAtDoubleCount) {
    // The vector is spelled out because a bare {24, 0} would also match the constructor taking 24
    // members with 0 children.
    TestFormation f(std::vector<int>{24, 0});
    // A planted off-diagonal term shows that the first frame rebuilds the matrix.
    f[0].transform.m[0][1] = 0.5f;
    f.Run<CPatternSwoopSpin>();
    EXPECT_EQ(f[0].transform.m[0][1], 0.0f);  // reset to identity
    EXPECT_FLOAT_EQ(f[0].X(), 2.0f);
    EXPECT_FLOAT_EQ(f[1].X(), -2.0f);
    EXPECT_FLOAT_EQ(f[0].Z(), 17.0f);
    EXPECT_EQ(f[1].memberFrame, -14);
    f.Run<CPatternSwoopSpin>(50);  // 50: spread and slow
    EXPECT_FLOAT_EQ(f[0].X(), 2.0f - 0.005f);
    EXPECT_FLOAT_EQ(f[0].Z(), 17.0f + (-0.6f + 0.01f));
    // Member 1 runs 15 counters behind, so this is its first moving frame, mirrored in x.
    f.Run<CPatternSwoopSpin>(15);  // member 1 reaches its 50
    EXPECT_FLOAT_EQ(f[1].X(), -2.0f + 0.005f);

    f.Run<CPatternSwoopSpin>(55);  // member 0 to 120
    // From counter 120 on, each spinning frame adds two: 120 becomes 122 here and 124 after the
    // next frame.
    EXPECT_EQ(f[0].memberFrame, 122);
    const float x = f[0].X(), z = f[0].Z();
    EXPECT_FLOAT_EQ(f[0].orbitAngle, 0.0942f);
    EXPECT_FLOAT_EQ(f[0].orbitSin, 1.03f);
    // The diagonal is scaled, the off-diagonal rotation terms are not.
    EXPECT_NEAR(f[0].transform.m[0][0], std::cos(0.0942f) * 1.03f, 1e-6);
    EXPECT_FLOAT_EQ(f[0].transform.m[1][1], 1.03f);
    EXPECT_NEAR(f[0].transform.m[0][2], std::sin(0.0942f), 1e-6);
    EXPECT_FLOAT_EQ(f[0].X(), x);
    EXPECT_FLOAT_EQ(f[0].Z(), z);
    f.Run<CPatternSwoopSpin>();
    EXPECT_EQ(f[0].memberFrame, 124);

    // The burst starts at the spin's counter 130, reached in the fifth spinning frame.
    f.Run<CPatternSwoopSpin>(3);  // 124, 126, 128
    EXPECT_EQ(f.Bullet(0, 0).alive, 0);
    f.Run<CPatternSwoopSpin>();  // 130
    EXPECT_EQ(f.Bullet(0, 0).alive, 1);
    EXPECT_EQ(f.Bullet(0, 1).alive, 0);  // two frames behind
    EXPECT_EQ(f[0].patternStarted, 1);
}

// orbitSin holds the scale and orbitCos its step per frame. From 1.0, 16 steps of 0.03 give 1.48;
// the 17th gives 1.51, past the bound, and flips the step. Twenty-five steps down reach 0.76, and
// the next, 0.73, flips it back. The overshoot is kept, not clamped.
TEST_F(SwoopTest, SpinPulseBouncesItsScaleBetweenBounds) {
    CDrivenEntity e;
    e.alive = 1;
    ApplyTo<CPatternSpinPulse>(e, 16);
    EXPECT_NEAR(e.orbitSin, 1.48f, 1e-5);
    EXPECT_FLOAT_EQ(e.orbitCos, 0.03f);
    ApplyTo<CPatternSpinPulse>(e);  // above 1.5: turns down
    EXPECT_FLOAT_EQ(e.orbitCos, -0.03f);
    ApplyTo<CPatternSpinPulse>(e, 25);
    EXPECT_NEAR(e.orbitSin, 0.76f, 1e-5);
    EXPECT_FLOAT_EQ(e.orbitCos, -0.03f);
    ApplyTo<CPatternSpinPulse>(e);  // below 0.75: turns up
    EXPECT_FLOAT_EQ(e.orbitCos, 0.03f);
    EXPECT_EQ(e.memberFrame, 43);
    EXPECT_EQ(e.alive, 1);
}

TEST_F(SwoopTest, SpinPulseShrinksAwayAfterCounter600) {
    CDrivenEntity e;
    e.alive = 1;
    // Marked as started so that the start step is passed over and the planted scale and step
    // stand.
    e.patternStarted = 1;
    e.memberFrame = 601;
    e.orbitSin = 0.05f;
    e.orbitCos = 0.03f;
    ApplyTo<CPatternSpinPulse>(e);
    // The old step is applied before it turns negative, so the scale still grows once. It then
    // falls 0.08, 0.05, 0.02, -0.01, and only the negative value retires the entity; the lower
    // bound no longer turns it up.
    EXPECT_FLOAT_EQ(e.orbitSin, 0.08f);
    EXPECT_FLOAT_EQ(e.orbitCos, -0.03f);
    ApplyTo<CPatternSpinPulse>(e, 2);
    EXPECT_EQ(e.alive, 1);
    ApplyTo<CPatternSpinPulse>(e);
    EXPECT_LT(e.orbitSin, 0.0f);
    EXPECT_EQ(e.alive, 0);
}

// While the counter is negative the entity is marked started and counts up, but its matrix stays
// untouched.
TEST_F(SwoopTest, SpinPulseWaitsWhileNegativeAndWrapsItsAngle) {
    CDrivenEntity e;
    e.memberFrame = -3;
    e.transform.m[0][1] = 0.5f;
    ApplyTo<CPatternSpinPulse>(e);
    EXPECT_EQ(e.patternStarted, 1);
    EXPECT_EQ(e.memberFrame, -2);
    EXPECT_EQ(e.transform.m[0][1], 0.5f);
    EXPECT_FLOAT_EQ(e.orbitSin, 1.0f);

    e.memberFrame = 0;
    e.orbitAngle = 6.2f;
    ApplyTo<CPatternSpinPulse>(e);
    // 6.2942 passes the short full turn 6.28, which is subtracted once, leaving 0.0142.
    EXPECT_NEAR(e.orbitAngle, 6.2f + 0.0942f - 6.28f, 1e-6);
}

}  // namespace
