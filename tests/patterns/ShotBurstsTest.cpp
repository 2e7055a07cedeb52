/*
 * Drives three shot patterns frame by frame and checks where their members stand, how their
 * counters run and when they are alive: a radial burst, a fan and an escort spiral. Enemy builds a
 * living shooter from the pool, and a test applies the pattern to it once per simulated frame.
 * Moving the enemy between frames shows whether a release uses its present position or an earlier
 * one. The escort tests nest one level deeper, with bullets under escorts under the enemy, and
 * there the fixture sets the enemy's counter before each application.
 */
#include <cmath>

#include "PatternFixture.h"
#include "patterns/ShotBursts.h"

namespace {

using ShotBurstTest = PatternTest;

// The enemy has to be alive to shoot, since a dead one places no bullets. Passing 0 members leaves
// the formation empty so that the caller can fill it with its own kind of member.
CFormation* Enemy(FormationPool& pool, int members, float x, float z) {
    CFormation* e = pool.Shooter(members, ShotId::None);
    e->alive = 1;
    SetPosition(e, x, z);
    return e;
}

TEST_F(ShotBurstTest, RadialBurstReleasesTwoFramesApartFromWhereTheEnemyWasAtInit) {
    CFormation* e = Enemy(pool, 4, 1.0f, 2.0f);
    const auto m = e->Members();
    for (int f = 0; f < 8; ++f) {
        // Bullets 1 to 3 leave after this move and are still expected to start from (1, 2), so the
        // burst keeps the position of its first call.
        if (f == 1) SetPosition(e, -5.0f, -5.0f);
        ApplyPattern<CShotRadialBurst>(e);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(m[k]->alive, f >= 2 * k ? 1 : 0) << "frame " << f << " member " << k;
        }
    }
    for (int k = 0; k < 4; ++k) {
        const float angle = static_cast<float>(k) * 0.2616667f;
        EXPECT_EQ(m[k]->orbitAngle, angle);
        EXPECT_EQ(m[k]->orbitRadius, 0.2f);
        // A bullet already moves in its release frame. Bullet 3 leaves at frame 6 and moves in
        // frames 6 and 7, which gives 8 - 6 = 2 steps of 0.2.
        const float steps = static_cast<float>(8 - 2 * k);
        EXPECT_NEAR(m[k]->X(), 1.0f + steps * 0.2f * std::cos(angle), 1e-5) << k;
        EXPECT_NEAR(m[k]->Z(), 2.0f + steps * 0.2f * std::sin(angle), 1e-5) << k;
    }
}

TEST_F(ShotBurstTest, RadialBurstFiresEachBulletTwiceThenHidesIt) {
    // The single bullet has angle 0, so each step adds 0.2 to x alone and the edge at 16 is
    // crossed at once: 15.85 + 0.2 = 16.05.
    CFormation* e = Enemy(pool, 1, 15.85f, 0.0f);
    CEntity* b = e->Members()[0];
    ApplyPattern<CShotRadialBurst>(e);  // flies to 16.05
    EXPECT_EQ(b->alive, 1);
    // The new place tells the two origins apart: a bullet hidden for the first time goes to where
    // the enemy is now, and its second release starts from there, at 15.7 + 0.2 = 15.9.
    SetPosition(e, 15.7f, 3.0f);
    ApplyPattern<CShotRadialBurst>(e);  // outside: hidden and moved to the enemy
    EXPECT_EQ(b->alive, 0);
    EXPECT_EQ(b->X(), 15.7f);
    EXPECT_EQ(b->Z(), 3.0f);
    EXPECT_EQ(b->velocityX, 1.0f);
    for (int f = 2; f < 120; ++f) ApplyPattern<CShotRadialBurst>(e);
    EXPECT_EQ(b->alive, 0);
    ApplyPattern<CShotRadialBurst>(e);  // frame 120: the second release
    EXPECT_EQ(b->alive, 1);
    EXPECT_FLOAT_EQ(b->X(), 15.9f);
    ApplyPattern<CShotRadialBurst>(e);
    ApplyPattern<CShotRadialBurst>(e);  // out again at 16.1: hidden for good, left where it is
    EXPECT_EQ(b->alive, 0);
    EXPECT_FLOAT_EQ(b->X(), 16.1f);
    // The counter goes on after the bullet is spent. The 300 frames that follow are longer than
    // the 120 between the two releases, so a third release would show up here.
    const int counter = b->memberFrame;
    for (int f = 0; f < 300; ++f) ApplyPattern<CShotRadialBurst>(e);
    EXPECT_EQ(b->alive, 0);
    EXPECT_FLOAT_EQ(b->X(), 16.1f);
    EXPECT_EQ(b->memberFrame, counter + 300);
}

TEST_F(ShotBurstTest, RadialBurstOnADeadEnemyMovesBulletsInFlightAndPlacesNone) {
    CFormation* e = Enemy(pool, 2, 4.0f, 4.0f);
    e->alive = 0;
    const auto m = e->Members();
    m[0]->alive = 1;
    // A counter above 0 together with the alive flag puts bullet 0 in mid-flight. It has to go on
    // from 5 to 6, so starting the pattern on a dead enemy must not reset it.
    m[0]->memberFrame = 5;
    m[0]->orbitRadius = 0.2f;
    SetPosition(m[0], 1.0f, 1.0f);
    SetPosition(m[1], -7.0f, -7.0f);
    ApplyPattern<CShotRadialBurst>(e);
    EXPECT_EQ(e->patternStarted, 1);
    EXPECT_FLOAT_EQ(m[0]->X(), 1.2f);
    EXPECT_EQ(m[0]->memberFrame, 6);
    EXPECT_EQ(m[1]->alive, 0);
    // Bullet 1 stays where the test put it instead of being moved to the enemy at (4, 4), though
    // its counter still advances.
    EXPECT_EQ(m[1]->X(), -7.0f);
    EXPECT_EQ(m[1]->memberFrame, 1);
}

TEST_F(ShotBurstTest, FanFiresOnceAcrossTheMinusZDirectionUntilReArmed) {
    CFormation* e = Enemy(pool, 7, 1.0f, 2.0f);
    const auto m = e->Members();
    ApplyPattern<CShotFan>(e);
    for (int k = 0; k < 7; ++k) {
        // The seven angles run from 240 to 300 degrees in steps of 10. Bullet 3 is the middle one:
        // 270 * 0.017444445 = 4.71, straight toward -z.
        const float angle = (static_cast<float>(k) * 10.0f + 240.0f) * 0.017444445f;
        EXPECT_EQ(m[k]->orbitAngle, angle);
        EXPECT_EQ(m[k]->alive, 1);
        EXPECT_NEAR(m[k]->X(), 1.0f + 0.3f * std::cos(angle), 1e-6);
        // The fan opens 0.8 above the enemy's z, 2.0 + 0.8 = 2.8, and the first step of 0.3 is
        // taken in the same call.
        EXPECT_NEAR(m[k]->Z(), 2.8f + 0.3f * std::sin(angle), 1e-6);
        EXPECT_LT(m[k]->Z(), 2.8f);
        // Mirror pairs about the -z direction (to the accuracy of the degree factor).
        EXPECT_NEAR(m[k]->X() - 1.0f, -(m[6 - k]->X() - 1.0f), 2e-3);
    }
    for (int f = 1; f < 100; ++f) ApplyPattern<CShotFan>(e);
    for (CEntity* b : m) EXPECT_EQ(b->alive, 0);
    // With patternStarted still set, further calls must not fire the spent bullets again.
    for (int f = 0; f < 10; ++f) ApplyPattern<CShotFan>(e);
    for (CEntity* b : m) EXPECT_EQ(b->alive, 0);
    // Clearing patternStarted is the whole re-arming step: the next call places the same seven
    // bullets at the enemy's new position and restarts their counters.
    e->patternStarted = 0;
    SetPosition(e, -3.0f, 0.0f);
    ApplyPattern<CShotFan>(e);
    for (CEntity* b : m) {
        EXPECT_EQ(b->alive, 1);
        EXPECT_NEAR(b->X(), -3.0f, 0.3f + 1e-6);
        EXPECT_EQ(b->memberFrame, 1);
    }
}

// Builds an enemy with six escorts of two bullets each. The enemy's angle and velocity are set to
// values other than zero because the escorts take them over later in the flight.
class EscortSpiralTest : public PatternTest {
protected:
    void SetUp() override {
        PatternTest::SetUp();
        e = Enemy(pool, 0, 2.0f, 6.0f);
        e->orbitAngle = 0.5f;
        e->velocityX = 0.1f;
        e->velocityZ = -0.3f;
        escorts = pool.Fill<CFormation>(e, 6);
        for (CFormation* m : escorts) {
            pool.Fill<CDrivenEntity>(m, 2);
            m->mode = ModeOf(ShotId::AimedFast);
        }
        // The last pair gets an angle that the pattern would not compute, which shows that the
        // start leaves these two alone.
        escorts[4]->orbitAngle = 1.25f;
        escorts[5]->orbitAngle = 1.25f;
    }
    // One frame of the enemy: its own counter is driven by its movement pattern.
    void Frame(int f) {
        e->memberFrame = 400 + f;
        ApplyPattern<CShotEscortSpiral>(e);
    }
    CFormation* e = nullptr;
    std::vector<CFormation*> escorts;
};

TEST_F(EscortSpiralTest, InitAndFirstSpiralFrame) {
    Frame(0);
    EXPECT_EQ(e->patternStarted, 1);
    // The pairs start at 0, -15 and -30, and the first frame adds 1 to each counter.
    const int frames[] = {1, 1, -14, -14, -29, -29};
    const int alive[] = {1, 1, 0, 0, 0, 0};
    // The offsets from the enemy's 0.5 are 210, 330, 240 and 300 degrees times 0.017444445, so
    // both pairs lie evenly about 270.
    const float start[] = {0.5f + 3.6633334f, 0.5f + 5.7566667f, 0.5f + 4.186667f, 0.5f + 5.2333336f, 1.25f, 1.25f};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(escorts[k]->memberFrame, frames[k]) << k;
        EXPECT_EQ(escorts[k]->alive, alive[k]) << k;
    }
    // Even escorts turn down, odd ones up.
    EXPECT_EQ(escorts[0]->orbitAngle, start[0] - 0.00314f);
    EXPECT_EQ(escorts[1]->orbitAngle, start[1] + 0.00314f);
    for (int k = 2; k < 6; ++k) {
        EXPECT_EQ(escorts[k]->orbitAngle, start[k]) << k;
        EXPECT_EQ(escorts[k]->X(), 2.0f);
        EXPECT_EQ(escorts[k]->Z(), 6.0f);
    }
    // The position uses the angle after its turn and the radius before its decrease: the step is
    // 0.2 long, and the radius then falls to 0.195.
    const float a = escorts[0]->orbitAngle;
    EXPECT_NEAR(escorts[0]->X(), 2.0f + 0.2f * std::cos(a), 1e-6);
    EXPECT_NEAR(escorts[0]->Z(), 6.0f + 0.2f * std::sin(a), 1e-6);
    EXPECT_FLOAT_EQ(escorts[0]->orbitRadius, 0.195f);
    EXPECT_NEAR(escorts[0]->transform.m[0][0], std::cos(-(a + 1.57f)), 1e-6);
    EXPECT_EQ(escorts[0]->Y(), 0.0f);
}

TEST_F(EscortSpiralTest, SpiralThenFormationFlightFiringUntilTheDash) {
    const auto bullets = escorts[0]->Members();
    float distance = 0;
    for (int f = 0; f < 150; ++f) {
        Frame(f);
        if (f == 39) distance = std::hypot(escorts[0]->X() - 2.0f, escorts[0]->Z() - 6.0f);
        if (f == 14) {
            EXPECT_EQ(escorts[2]->alive, 0);
        }
        if (f == 15) {
            EXPECT_EQ(escorts[2]->alive, 1);
        }
        // The first turn of the third pair starts from the preset 1.25, 30 frames after the first
        // pair's.
        if (f == 30) {
            EXPECT_EQ(escorts[4]->orbitAngle, 1.25f - 0.00314f);
        }
        // The spiral is over and the escort takes the enemy's own angle.
        if (f == 45) {
            EXPECT_EQ(escorts[0]->orbitAngle, 0.5f);
            EXPECT_NEAR(escorts[0]->transform.m[0][0], std::cos(-0.5f), 1e-6);
        }
        // Its own bullets leave from counter value 56 until the enemy reaches 460 at f = 60.
        if (f == 55) {
            EXPECT_EQ(bullets[0]->alive, 0);
        }
        if (f == 56) {
            EXPECT_EQ(bullets[0]->alive, 1);
            // A fast aimed shot in flight counts two per frame, so the four frames from 56 to 59
            // bring it to 8.
            EXPECT_EQ(bullets[0]->memberFrame, 2);
        }
        if (f == 59) {
            EXPECT_EQ(bullets[0]->memberFrame, 8);
        }
        if (f == 60) {
            EXPECT_EQ(escorts[0]->velocityX, 0.1f);
            EXPECT_EQ(escorts[0]->velocityZ, -0.3f);
        }
        // The bullet counter still reads 8, so the escort has stopped driving its bullets during
        // the dash. Four frames of fire were enough to release bullet 0 but not bullet 1.
        if (f == 100) {
            EXPECT_EQ(bullets[0]->memberFrame, 8);
            EXPECT_EQ(bullets[1]->alive, 0);
            EXPECT_EQ(escorts[0]->alive, 1);
        }
    }
    // 40 spiral frames at 0.2 falling by 0.005: 4.1 along a slightly bent path.
    EXPECT_GT(distance, 4.09f);
    // The step lengths add up to 40 * 0.2 - 0.005 * 780 = 4.1. A bent path ends closer than that,
    // hence the narrow range just below it.
    EXPECT_LT(distance, 4.1001f);
    // Past z = -15 during the dash.
    EXPECT_EQ(escorts[0]->alive, 0);
    EXPECT_LT(escorts[0]->Z(), -15.0f);
}

}  // namespace
