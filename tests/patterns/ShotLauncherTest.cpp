/*
 * Checks how a shooter's bullets are delayed, released and flown according to its mode, and how
 * the single shot patterns behave on a lone entity. A salvo starts while groupFrame is 0: spaced
 * modes then give the bullets negative counters, and a bullet is placed at the shooter when its
 * counter comes up to 0, provided the shooter is alive. From then on the shot pattern of the mode
 * moves it. Aimed and homing shots read the player position that SetAim sets, so it has to be set
 * before the application that should see it.
 */
#include <cmath>

#include "PatternFixture.h"
#include "patterns/ShotLauncher.h"
#include "patterns/ShotSingle.h"

namespace {

using ShotLauncherTest = PatternTest;

// One mode with the counters and alive flags expected for three bullets after a single
// application. For the aimed mode the delays 0, -15 and -30 become 1, -14 and -29.
struct SpacingCase {
    ShotId mode;
    // Bullet memberFrame after one application, from a preset of 7 on every bullet.
    int after[3];
    int aliveAfter[3];
};

// Spaced modes restart the delays at 0, -s, -2s (bullet 0 leaves at once; the fast aimed shot
// counts its own frame too); the others keep the counters and release nothing at 7.
const SpacingCase kSpacings[] = {
    {ShotId::Aimed, {1, -14, -29}, {1, 0, 0}},    {ShotId::AimedFast, {2, -29, -59}, {1, 0, 0}},
    {ShotId::Drop, {1, -29, -59}, {1, 0, 0}},     {ShotId::Homing, {8, 8, 8}, {0, 0, 0}},
    {ShotId::EscortSpiral, {8, 8, 8}, {0, 0, 0}}, {ShotId::None, {8, 8, 8}, {0, 0, 0}},
};

TEST_F(ShotLauncherTest, InitSpacesBulletsByMode) {
    for (const SpacingCase& c : kSpacings) {
        CFormation* shooter = pool.Shooter(3, c.mode);
        shooter->alive = 1;
        SetPosition(shooter, 1.0f, 5.0f);
        // The preset shows whether the start wrote the counters. A kept counter goes from 7 to 8,
        // and as it is already past 0, nothing is released.
        for (CEntity* b : shooter->Members()) b->memberFrame = 7;
        ApplyPattern<CShotLauncher>(shooter);
        const auto bullets = shooter->Members();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(bullets[k]->memberFrame, c.after[k]) << "mode " << ModeOf(c.mode) << " bullet " << k;
            EXPECT_EQ(bullets[k]->alive, c.aliveAfter[k]) << "mode " << ModeOf(c.mode) << " bullet " << k;
        }
        // Both markers are set in modes without spacing too, so the start counts as done whatever
        // the mode.
        EXPECT_EQ(shooter->patternStarted, 1);
        EXPECT_EQ(shooter->groupFrame, 1);
    }
}

TEST_F(ShotLauncherTest, UnknownModePlacesBulletsWithoutMovingThem) {
    // No shot pattern answers to mode 7. The counters are not spaced out either, so both bullets
    // leave in the first call.
    CFormation* shooter = pool.Shooter(2, static_cast<ShotId>(7));
    shooter->alive = 1;
    SetPosition(shooter, 2.0f, 3.0f);
    ApplyPattern<CShotLauncher>(shooter);
    // A bullet is placed once. If the second call placed it again or tied it to the shooter, it
    // would turn up at (9, 9).
    SetPosition(shooter, 9.0f, 9.0f);
    ApplyPattern<CShotLauncher>(shooter);
    for (CEntity* b : shooter->Members()) {
        EXPECT_EQ(b->alive, 1);
        EXPECT_EQ(b->X(), 2.0f);
        EXPECT_EQ(b->Z(), 3.0f);
        EXPECT_EQ(b->memberFrame, 2);
    }
}

// A mode 3 shooter moving down the field releases its four bullets 15 frames apart, each from
// where the shooter stands in its release frame, aimed once at the player of that frame.
TEST_F(ShotLauncherTest, AimedSalvoLeavesFifteenFramesApartFromTheShooter) {
    CFormation* shooter = pool.Shooter(4, ShotId::Aimed);
    shooter->alive = 1;
    const auto bullets = shooter->Members();
    // The steady descent gives each release its own height, 10, 9.25, 8.5 and 7.75 at frames 0,
    // 15, 30 and 45, so a start from an older shooter position would be noticed.
    auto shooterZ = [](int f) { return 10.0f - 0.05f * static_cast<float>(f); };
    for (int f = 0; f < 60; ++f) {
        SetPosition(shooter, 0.0f, shooterZ(f));
        // The player is straight below until frame 20, then far to the right below.
        if (f == 20) SetAim(8.0f, -15.0f);
        ApplyPattern<CShotLauncher>(shooter);
        for (int k = 0; k < 4; ++k) {
            const int release = 15 * k;
            if (f < release) {
                EXPECT_EQ(bullets[k]->alive, 0) << "frame " << f << " bullet " << k;
            } else if (f == release) {
                EXPECT_EQ(bullets[k]->alive, 1);
                // Placing and the first step happen in the same call, so the bullet is already one
                // velocity step away from the shooter.
                EXPECT_EQ(bullets[k]->Z(), shooterZ(f) + bullets[k]->velocityZ);
            }
        }
    }
    // Bullets 0 and 1 were aimed straight down at 0.2 and kept that after the player moved.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(bullets[k]->velocityX, 0.0f);
        EXPECT_FLOAT_EQ(bullets[k]->velocityZ, -0.2f);
        // Bullet 1 flies in frames 15 to 59, which makes 45 steps: 9.25 - 0.2 * 45 = 0.25.
        EXPECT_NEAR(bullets[k]->Z(), shooterZ(15 * k) - 0.2f * (60 - 15 * k), 1e-4);
    }
    // Bullet 2 left at frame 30 from z = 8.5 toward (8, -15): 8 right, 23.5 down.
    const float len = std::hypot(8.0f, 23.5f);
    // Dividing the offset by 5 times its length gives a vector of length 0.2, the speed of the
    // plain aimed shot.
    EXPECT_NEAR(bullets[2]->velocityX, 8.0f / (5.0f * len), 1e-6);
    EXPECT_NEAR(bullets[2]->velocityZ, -23.5f / (5.0f * len), 1e-6);
    EXPECT_NEAR(std::hypot(bullets[2]->velocityX, bullets[2]->velocityZ), 0.2f, 1e-6);
}

TEST_F(ShotLauncherTest, ShooterDeadAtReleaseNeverReleasesThatBullet) {
    CFormation* shooter = pool.Shooter(4, ShotId::Aimed);
    shooter->alive = 1;
    SetPosition(shooter, 0.0f, 10.0f);
    const auto bullets = shooter->Members();
    for (int f = 0; f < 80; ++f) {
        // Frame 40 lies between the release of bullet 2 at frame 30 and that of bullet 3 at frame
        // 45. Bullet 2 keeps flying without its shooter.
        if (f == 40) shooter->alive = 0;
        ApplyPattern<CShotLauncher>(shooter);
    }
    EXPECT_EQ(bullets[2]->alive, 1);
    EXPECT_EQ(bullets[3]->alive, 0);
    // The counter runs through 0 and on to 35 although nothing was placed. A release missed at 0
    // is not made up for later.
    EXPECT_EQ(bullets[3]->memberFrame, -45 + 80);
    EXPECT_EQ(bullets[3]->Z(), 0.0f);
}

TEST_F(ShotLauncherTest, ClearingGroupFrameFiresASecondSalvoFromTheSameBullets) {
    CFormation* shooter = pool.Shooter(2, ShotId::Drop);
    shooter->alive = 1;
    SetPosition(shooter, -3.0f, 12.0f);
    const auto bullets = shooter->Members();
    for (int f = 0; f < 100; ++f) ApplyPattern<CShotLauncher>(shooter);
    // Both dropped 0.3 a frame: bullet 0 from frame 0, bullet 1 from frame 30, and left the
    // field below z = -16 (bullet 0 after 94 drops).
    EXPECT_EQ(bullets[0]->alive, 0);
    // Bullet 1 drops in frames 30 to 99, 70 times, and is at 12 - 21 = -9, still in flight when
    // the next salvo begins.
    EXPECT_NEAR(bullets[1]->Z(), 12.0f - 0.3f * 70, 1e-4);

    SetPosition(shooter, 5.0f, 8.0f);
    // Resetting groupFrame alone starts the new salvo, and patternStarted can stay set. The delays
    // are written again for both bullets, so bullet 1 goes back to -30 although it had not left
    // the field, and reads -29 after this call.
    shooter->groupFrame = 0;
    ApplyPattern<CShotLauncher>(shooter);
    EXPECT_EQ(bullets[0]->alive, 1);
    EXPECT_EQ(bullets[0]->X(), 5.0f);
    EXPECT_FLOAT_EQ(bullets[0]->Z(), 8.0f - 0.3f);
    EXPECT_EQ(bullets[1]->memberFrame, -29);
}

TEST_F(ShotLauncherTest, FastAimedBulletsFlyAtPointFourAndCountTwoPerFrame) {
    CFormation* shooter = pool.Shooter(2, ShotId::AimedFast);
    shooter->alive = 1;
    SetPosition(shooter, 3.0f, 5.0f);
    // The offset (-3, -4) has length 5, so at speed 0.4 the velocity is (-3, -4) * 0.08 = (-0.24,
    // -0.32).
    SetAim(0.0f, 1.0f);  // 3 left, 4 down
    const auto bullets = shooter->Members();
    for (int f = 0; f < 10; ++f) ApplyPattern<CShotLauncher>(shooter);
    EXPECT_FLOAT_EQ(bullets[0]->velocityX, -0.24f);
    EXPECT_FLOAT_EQ(bullets[0]->velocityZ, -0.32f);
    EXPECT_NEAR(bullets[0]->X(), 3.0f - 0.24f * 10, 1e-5);
    EXPECT_EQ(bullets[0]->memberFrame, 20);
    EXPECT_EQ(bullets[1]->alive, 0);
    // A waiting bullet counts one per frame, -30 + 10 = -20, while the one in flight counts two.
    // The delay is therefore a true 30 frames.
    EXPECT_EQ(bullets[1]->memberFrame, -20);
}

TEST_F(ShotLauncherTest, FastAimedShotAimsEvenWhileWaiting) {
    CDrivenEntity b;
    SetPosition(&b, 0.0f, 10.0f);
    // With a negative counter the first call still sets the velocity, from the bullet's own
    // position, but it does not move the bullet and adds only 1 to the counter.
    b.memberFrame = -3;
    SetAim(0.0f, 0.0f);
    ApplyPattern<CShotAimedFast>(&b);
    EXPECT_EQ(b.patternStarted, 1);
    EXPECT_FLOAT_EQ(b.velocityZ, -0.4f);
    EXPECT_EQ(b.Z(), 10.0f);
    EXPECT_EQ(b.memberFrame, -2);
}

// Rows that leave out the last value get false, which means the bullet is retired where it stands.
struct BoxCase {
    float x, z;
    bool moves;
};

TEST_F(ShotLauncherTest, AimedAndDropBulletsRetireOnTheBoxEdgeWithoutMoving) {
    const BoxCase aimed[] = {{0, 16}, {0, -16}, {-30, 0}, {30, 0}, {29.9f, 15.9f, true}, {-29.9f, -15.9f, true}};
    for (const BoxCase& c : aimed) {
        CDrivenEntity b;
        b.alive = 1;
        // Marking the pattern as started keeps the velocity given below; otherwise the first call
        // would aim at the player and overwrite it.
        b.patternStarted = 1;
        b.velocityX = 0.05f;
        b.velocityZ = -0.05f;
        SetPosition(&b, c.x, c.z);
        ApplyPattern<CShotAimed>(&b);
        EXPECT_EQ(b.alive, c.moves ? 1 : 0) << c.x << ", " << c.z;
        EXPECT_EQ(b.X(), c.moves ? c.x + 0.05f : c.x);
        EXPECT_EQ(b.Z(), c.moves ? c.z - 0.05f : c.z);
    }
    // The drop shot's box is narrower, 18 instead of 30 in x, with the same 16 in z. The check
    // comes before the move: from z = -15.9 the bullet still drops to -16.2 and is alive after
    // that call.
    const BoxCase drop[] = {{18, 0}, {-18, 0}, {0, 16}, {0, -16}, {17.9f, 15.9f, true}, {-17.9f, -15.9f, true}};
    for (const BoxCase& c : drop) {
        CDrivenEntity b;
        b.alive = 1;
        SetPosition(&b, c.x, c.z);
        ApplyPattern<CShotDrop>(&b);
        EXPECT_EQ(b.alive, c.moves ? 1 : 0) << c.x << ", " << c.z;
        EXPECT_EQ(b.X(), c.x);
        EXPECT_EQ(b.Z(), c.moves ? c.z - 0.3f : c.z);
    }
}

// A heading, a player position and the heading after one turn of 0.0471. Results are brought back
// into the range from 0 to 6.28: 6.25 + 0.0471 = 6.2971 becomes 0.0171.
struct TurnCase {
    float angle;
    float aimX, aimZ;
    float turned;
};

// From (0, 0): the player straight ahead in +z is at 1.5707; in -z at 4.7092; in +x at 0.
const TurnCase kTurns[] = {
    {0.0f, 0.0f, 5.0f, 0.0f + 0.0471f},
    {0.0f, 0.0f, -5.0f, (0.0f - 0.0471f) + 6.28f},  // 3.14 or more away: the other way round
    {1.0f, 5.0f, 0.0f, 1.0f - 0.0471f},
    {6.0f, 5.0f, 0.0f, 6.0f + 0.0471f},  // the short way is up through 6.28
    {6.25f, 5.0f, 0.0f, (6.25f + 0.0471f) - 6.28f},
    {0.0f, 5.0f, 0.0f, (0.0f - 0.0471f) + 6.28f},  // on target: still turns down
};

TEST_F(ShotLauncherTest, HomingMissileTurnsTheShorterWay) {
    for (const TurnCase& c : kTurns) {
        CDrivenEntity b;
        b.alive = 1;
        b.orbitAngle = c.angle;
        b.orbitRadius = 0.1f;
        SetAim(c.aimX, c.aimZ);
        ApplyPattern<CShotHoming>(&b);
        EXPECT_FLOAT_EQ(b.orbitAngle, c.turned) << c.angle << " toward " << c.aimX << ", " << c.aimZ;
        EXPECT_NEAR(b.orbitCos, std::cos(c.turned), 1e-6);
        EXPECT_NEAR(b.orbitSin, std::sin(c.turned), 1e-6);
        // The missile turns first, then moves along the new heading by the old radius, and gains
        // speed last: a step of 0.1, then a radius of 0.101.
        EXPECT_NEAR(b.X(), 0.1f * std::cos(c.turned), 1e-6);
        EXPECT_NEAR(b.Z(), 0.1f * std::sin(c.turned), 1e-6);
        EXPECT_FLOAT_EQ(b.orbitRadius, 0.101f);
    }
}

TEST_F(ShotLauncherTest, HomingMissileFliesStraightAfter110FramesAndRetiresPastTheEdge) {
    CFormation* shooter = pool.Shooter(1, ShotId::Homing);
    shooter->alive = 1;
    SetPosition(shooter, 0.0f, 0.0f);
    CEntity* missile = shooter->Members()[0];
    SetAim(0.0f, -100.0f);
    // The missile starts from rest and gains 0.001 a frame, so these calls use up the whole homing
    // phase and leave it at 0.110.
    for (int f = 0; f < 110; ++f) ApplyPattern<CShotLauncher>(shooter);
    const float heading = missile->orbitAngle;
    const float x = missile->X(), z = missile->Z(), speed = missile->orbitRadius;
    EXPECT_NEAR(speed, 0.110f, 1e-6);
    // The player jumps far to the side, so any homing still active would change the heading in the
    // next call.
    SetAim(-100.0f, 0.0f);
    ApplyPattern<CShotLauncher>(shooter);
    EXPECT_EQ(missile->orbitAngle, heading);
    EXPECT_EQ(missile->X(), x + missile->orbitCos * speed);
    EXPECT_EQ(missile->Z(), z + missile->orbitSin * speed);
    EXPECT_EQ(missile->orbitRadius, speed + 0.001f);

    CDrivenEntity edge;
    edge.alive = 1;
    SetPosition(&edge, 18.0f, 0.0f);
    // A counter of 200 is well past the homing phase, so the player's position plays no part here.
    // Unlike the aimed and drop shots, the missile survives exactly on the edge at 18 and is
    // retired only beyond it.
    edge.memberFrame = 200;
    ApplyPattern<CShotHoming>(&edge);
    EXPECT_EQ(edge.alive, 1);
    SetPosition(&edge, 18.01f, 0.0f);
    ApplyPattern<CShotHoming>(&edge);
    EXPECT_EQ(edge.alive, 0);
}

}  // namespace
