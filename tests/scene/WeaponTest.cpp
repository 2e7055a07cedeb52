/*
 * Drives the ship's weapons frame by frame by applying commands to the player and reading back its
 * state. The main shot command reads the fire key, changes the gauge and level and records
 * fireHeld; the pair commands launch two mirrored shots depending on fireHeld and shotLevel; the
 * bomb command follows the clock in phase and spends the same gauge. A new command is built for
 * each application, so what carries over between frames lies in the player, its shots and the
 * shared random generator. Many tests write that state directly instead of playing up to it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/PlayerTestSupport.h"
#include "platform/window/KeyState.h"
#include "scene/BombCommand.h"
#include "scene/MainShotCommand.h"
#include "scene/PairShotCommand.h"
#include "scene/Random.h"

namespace {

using playertest::Ship;

// Holds a ship and a scripted keyboard, with helpers that each apply one command once, which is
// one frame of that weapon.
class WeaponTest : public ::testing::Test {
protected:
    // One frame of the main weapon with the fire key, Shift, held or up. Live shots are moved even
    // when the key is up.
    void Fire(bool down) {
        keys.SetHeld(wnd::VK_SHIFT, down);
        CMainShotCommand command(keys);
        ship.player.ApplyCommand(&command, 0);
    }
    // For commands that need no key source and can be built without arguments.
    template <class Command>
    void Run() {
        Command command;
        ship.player.ApplyCommand(&command, 0);
    }
    // The wide or the twin pair's command applied once to `player`.
    static void FirePair(CPlayer& player, bool wide) {
        if (wide) {
            CWideShotCommand command;
            player.ApplyCommand(&command, 0);
        } else {
            CTwinShotCommand command;
            player.ApplyCommand(&command, 0);
        }
    }
    // Summing works because alive is 0 or 1.
    int AliveCount(const std::vector<CEntity*>& shots) const {
        int n = 0;
        for (CEntity* shot : shots) n += shot->alive;
        return n;
    }

    wnd::ScriptedKeySource keys;
    Ship ship;
};

// ---- fire key, gauge and level ----

TEST_F(WeaponTest, TwoHundredPressesFillTheGaugeAndTheNextRaisesTheLevel) {
    // Each new press adds 2.5 and a release costs nothing, so 200 presses give 500. That is not
    // above the limit, so the level holds; the next press reaches 502.5, which raises the level
    // and restarts the gauge at 10.
    for (int i = 0; i < 200; ++i) {
        Fire(true);
        Fire(false);
    }
    EXPECT_EQ(ship.player.bombGauge, 500.0f);
    EXPECT_EQ(ship.player.shotLevel, 0);
    Fire(true);
    EXPECT_EQ(ship.player.bombGauge, 10.0f);
    EXPECT_EQ(ship.player.shotLevel, 1);
}

// The player's state before one frame, the key during it, and the state expected afterwards.
struct GaugeCase {
    int32_t level;
    float gauge;
    int32_t fireHeld;
    bool keyDown;
    int32_t wantLevel;
    float wantGauge;
    int32_t wantFireHeld;
};

TEST_F(WeaponTest, GaugeRollsOverBetweenLevels) {
    // A new press (held 0, key down) adds 2.5, while holding on (held 1, key down) takes 0.5. At
    // level 1, 499 + 2.5 = 501.5 goes over and gives level 2 with 10, and 0.25 - 0.5 = -0.25 goes
    // under and gives level 0 with 490.
    const GaugeCase cases[] = {
        {0, 0.0f, 1, false, 0, 0.0f, 0},                                         // key up: nothing but the held flag
        {0, 497.5f, 0, true, 0, 500.0f, 1},                                      // exactly 500 is not above
        {0, 499.0f, 0, true, 1, 10.0f, 1},                                       // over 500: next level
        {1, 499.0f, 0, true, 2, 10.0f, 1},  {2, 499.0f, 0, true, 2, 500.0f, 1},  // top level: capped
        {1, 0.25f, 1, true, 0, 490.0f, 1},                                       // held below 0: level below
        {2, 0.25f, 1, true, 1, 490.0f, 1},  {0, 0.25f, 1, true, 0, 0.0f, 1},     // level 0: floored
        {0, 0.5f, 1, true, 0, 0.0f, 1},                                          // exactly 0 stays
        {1, 0.5f, 1, true, 1, 0.0f, 1},
    };
    for (const GaugeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " gauge " << c.gauge << " held " << c.fireHeld
                                        << " down " << c.keyDown);
        // The three fields are overwritten for each row. Shots fired by earlier rows stay in
        // flight, but nothing here looks at them.
        ship.player.shotLevel = c.level;
        ship.player.bombGauge = c.gauge;
        ship.player.fireHeld = c.fireHeld;
        keys.SetHeld(wnd::VK_SHIFT, c.keyDown);
        CMainShotCommand command(keys);
        ship.player.ApplyCommand(&command, 0);
        EXPECT_EQ(ship.player.shotLevel, c.wantLevel);
        EXPECT_EQ(ship.player.bombGauge, c.wantGauge);
        EXPECT_EQ(ship.player.fireHeld, c.wantFireHeld);
    }
}

TEST_F(WeaponTest, OnlyTheHeldBitCountsAsTheFireKey) {
    // Down and up again between two frames: the pressed bit is set, the held bit is not.
    keys.SetHeld(wnd::VK_SHIFT, true);
    keys.SetHeld(wnd::VK_SHIFT, false);
    CMainShotCommand command(keys);
    ship.player.ApplyCommand(&command, 0);
    // A tap that is over before the frame neither charges the gauge nor fires.
    EXPECT_EQ(ship.player.bombGauge, 0.0f);
    EXPECT_EQ(AliveCount(ship.player.members), 0);
}

// ---- main shots ----

TEST_F(WeaponTest, FirstPressChargesAndFiresAShotThatMovesAtOnce) {
    ship.Place(3.0f, -10.0f);
    ship.player.transform.m[0][0] = 0.5f;  // the whole transform goes with the shot
    Fire(true);
    EXPECT_EQ(ship.player.bombGauge, 2.5f);
    EXPECT_EQ(ship.player.fireHeld, 1);
    CEntity* shot = ship.player.members[0];
    ASSERT_EQ(shot->alive, 1);
    EXPECT_EQ(shot->X(), 3.0f);
    // The shot takes its first step of 0.8 in the same frame in which it is fired.
    EXPECT_EQ(shot->Z(), -10.0f + 0.8f);
    EXPECT_EQ(shot->transform.m[0][0], 0.5f);
    // The pointer refers to the shot's own transform, so it follows the shot without being
    // updated.
    EXPECT_EQ(shot->hitMatrix, &shot->transform);
    EXPECT_EQ(AliveCount(ship.player.members), 1);
}

TEST_F(WeaponTest, HoldingFiresOneShotAFrameWhileAnyIsFree) {
    ship.Place(0.0f, -10.0f);
    // The list holds 20 shots, so frames 21 and 22 can fire nothing. None comes free in time
    // either, since the first shot has then reached just -10 + 17.6 = 7.6, short of the retiring
    // depth of 16.
    for (int frame = 1; frame <= 22; ++frame) {
        Fire(true);
        EXPECT_EQ(AliveCount(ship.player.members), std::min(frame, 20)) << "frame " << frame;
    }
    // The first shot has flown 22 steps; the last fired has flown 3.
    EXPECT_NEAR(ship.player.members[0]->Z(), -10.0f + 22 * 0.8f, 1e-5);
    EXPECT_NEAR(ship.player.members[19]->Z(), -10.0f + 3 * 0.8f, 1e-5);
}

TEST_F(WeaponTest, MainShotsRetirePastDepthSixteen) {
    CEntity* atEdge = ship.player.members[0];
    CEntity* past = ship.player.members[1];
    atEdge->alive = 1;
    atEdge->Z() = 16.0f;
    past->alive = 1;
    past->Z() = 16.01f;
    // The depth is tested before the move: 16.0 is not past 16, so that shot still steps to 16.8
    // and retires one frame later, while 16.01 retires at once. Retiring also sets patternStarted.
    Fire(false);
    EXPECT_EQ(atEdge->alive, 1);
    EXPECT_FLOAT_EQ(atEdge->Z(), 16.8f);
    EXPECT_EQ(past->alive, 0);
    EXPECT_EQ(past->patternStarted, 1);
    Fire(false);
    EXPECT_EQ(atEdge->alive, 0);
    EXPECT_EQ(atEdge->patternStarted, 1);
}

// ---- twin and wide pairs ----

struct PairCase {
    const char* name;
    bool wide;
    int32_t level;
    // a1 to a3 are the sideways offsets of control points 1 to 3 from the ship, drop is how far
    // point 1 lies behind it, and step is what curveT gains per frame.
    float a1, a2, a3, drop, step;
};

// The cubic Bezier formula in double precision, kept apart from the tested code; t = 0 gives p0
// and t = 1 gives p3.
double Bezier(double p0, double p1, double p2, double p3, double t) {
    const double u = 1 - t;
    return p0 * u * u * u + p1 * 3 * u * u * t + p2 * 3 * u * t * t + p3 * t * t * t;
}

TEST_F(WeaponTest, PairsLeaveOnTheirCurves) {
    const PairCase cases[] = {
        {"twin", false, 1, 3.5f, 5.5f, 7.5f, 5.5f, 0.02f},
        {"wide", true, 2, 5.5f, 10.5f, 20.5f, 7.5f, 0.0175f},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ship fresh;
        fresh.Place(2.0f, -4.0f);
        fresh.player.shotLevel = c.level;
        fresh.player.fireHeld = 1;
        std::vector<CEntity*>& list = c.wide ? fresh.player.wideShots : fresh.player.twinShots;
        list[0]->alive = 1;  // busy: the pair takes the next two free shots
        auto apply = [&] { FirePair(fresh.player, c.wide); };
        apply();
        // The lower free index becomes the right shot, towards +x, and the next one the left.
        CShotEntity* right = Ship::Curved(list[1]);
        CShotEntity* left = Ship::Curved(list[2]);
        // One application launches a single pair even though more shots are free.
        EXPECT_EQ(Ship::Curved(list[3])->alive, 0);
        // Both shots share one set of numbers; the sign mirrors the x offsets about the ship,
        // while the depths are equal.
        for (auto [shot, sign] : {std::pair{right, 1.0f}, std::pair{left, -1.0f}}) {
            EXPECT_EQ(shot->alive, 1);
            EXPECT_EQ(shot->patternStarted, 1);
            const gfx::Matrix* p = shot->controlPoints;
            EXPECT_EQ(p[0].m[3][0], 2.0f);
            EXPECT_EQ(p[0].m[3][2], -4.0f);
            EXPECT_EQ(p[1].m[3][0], 2.0f + sign * c.a1);
            EXPECT_EQ(p[1].m[3][2], -4.0f - c.drop);
            EXPECT_EQ(p[2].m[3][0], 2.0f + sign * c.a2);
            EXPECT_EQ(p[2].m[3][2], 10.0f);
            EXPECT_EQ(p[3].m[3][0], 2.0f + sign * c.a3);
            EXPECT_EQ(p[3].m[3][2], 20.0f);
            // First frame at t = 0: the ship's position.
            EXPECT_EQ(shot->X(), 2.0f);
            EXPECT_EQ(shot->Z(), -4.0f);
            // The position is taken at the old parameter and the step is added afterwards, so the
            // shot is still at the ship although curveT has moved on.
            EXPECT_EQ(shot->curveT, c.step);
            EXPECT_EQ(shot->hitMatrix, &shot->transform);
        }
        // Further frames follow the cubic Bezier curve.
        fresh.player.fireHeld = 0;
        for (int frame = 1; frame <= 10; ++frame) {
            // Read before applying, because the frame places the shot at this value and then
            // advances it. The left shot was launched in the same frame and so has the same
            // parameter.
            const double t = right->curveT;
            apply();
            EXPECT_NEAR(right->X(), Bezier(2.0, 2.0 + c.a1, 2.0 + c.a2, 2.0 + c.a3, t), 1e-5);
            EXPECT_NEAR(right->Z(), Bezier(-4.0, -4.0 - c.drop, 10.0, 20.0, t), 1e-5);
            EXPECT_NEAR(left->X(), Bezier(2.0, 2.0 - c.a1, 2.0 - c.a2, 2.0 - c.a3, t), 1e-5);
        }
    }
}

TEST_F(WeaponTest, APairNeedsTwoFreeShotsTheLevelAndTheFireKey) {
    struct Case {
        const char* name;
        int32_t level;
        int32_t fireHeld;
        int freeShots;
        bool wide;
        int wantLaunched;
    };
    // Twin shots need level 1 and wide shots level 2. With a single free shot nothing is launched,
    // not even half a pair.
    const Case cases[] = {
        {"twin fires", 1, 1, 18, false, 2},           {"twin at level 0", 0, 1, 18, false, 0},
        {"twin without the key", 2, 0, 18, false, 0}, {"twin with one free", 1, 1, 1, false, 0},
        {"twin with two free", 1, 1, 2, false, 2},    {"wide at level 1", 1, 1, 16, true, 0},
        {"wide at level 2", 2, 1, 16, true, 2},       {"wide with one free", 2, 1, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ship fresh;
        fresh.player.shotLevel = c.level;
        fresh.player.fireHeld = c.fireHeld;
        std::vector<CEntity*>& list = c.wide ? fresh.player.wideShots : fresh.player.twinShots;
        // Busy shots sit far ahead on a flat curve so that they stay alive.
        const int busy = static_cast<int>(list.size()) - c.freeShots;
        for (int i = 0; i < busy; ++i) {
            CShotEntity* shot = Ship::Curved(list[i]);
            shot->alive = 1;
            // Halfway along, one step cannot bring the parameter to 1, where a curved shot
            // retires.
            shot->curveT = 0.5f;
        }
        FirePair(fresh.player, c.wide);
        // The busy shots must survive the frame, otherwise the sum would hide a wrong launch
        // count.
        EXPECT_EQ(AliveCount(list), busy + c.wantLaunched);
    }
}

TEST_F(WeaponTest, CurvedShotsRetirePastDepthSixteenBeforeTheirCurveEnds) {
    ship.Place(0.0f, 5.0f);
    ship.player.shotLevel = 1;
    ship.player.fireHeld = 1;
    CShotEntity* shot = Ship::Curved(ship.player.twinShots[0]);
    Run<CTwinShotCommand>();
    ship.player.fireHeld = 0;
    EXPECT_EQ(shot->controlPoints[3].m[3][2], 20.0f);  // the curve ends at 20 whatever the ship's depth
    int frames = 1;
    float lastZ = shot->Z();
    // The frame limit ends the loop if the shot never retires; at 0.02 a frame the curve itself
    // lasts about 50.
    while (shot->alive == 1 && frames < 100) {
        lastZ = shot->Z();
        Run<CTwinShotCommand>();
        ++frames;
    }
    EXPECT_EQ(shot->alive, 0);
    EXPECT_EQ(shot->patternStarted, 1);
    // The depth before the last frame is still within 16 and the depth after it is beyond. So a
    // curved shot moves first and is tested in the same frame, unlike a main shot, which is tested
    // before it moves.
    EXPECT_LE(lastZ, 16.0f);
    EXPECT_GT(shot->Z(), 16.0f);
    EXPECT_LT(shot->curveT, 1.0f);
    // The hit matrix still points at the shot; only the flag takes it out of play.
    EXPECT_EQ(shot->hitMatrix, &shot->transform);
}

TEST_F(WeaponTest, CurvedShotsRetireWhenTheCurveParameterReachesOne) {
    CShotEntity* shot = Ship::Curved(ship.player.twinShots[0]);
    shot->alive = 1;  // all control points at the origin: the depth never retires it
    // One step of 0.02 gives 0.99 and the shot lives; the second gives 1.01 and it retires.
    shot->curveT = 0.97f;
    Run<CTwinShotCommand>();
    EXPECT_EQ(shot->alive, 1);
    Run<CTwinShotCommand>();
    EXPECT_EQ(shot->alive, 0);
}

// ---- the bomb ----

TEST(MissileBandTest, TheBombClockSelectsTheBand) {
    // Each 300 counts of the clock move the start on by one band of 40, up to the fifth band at
    // 160: 899 gives 2 * 40 = 80, and 1500 would give 200 but stays at 160.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},    {299, 0},   {300, 40},   {599, 40},   {600, 80},
                                                 {899, 80}, {900, 120}, {1199, 120}, {1200, 160}, {1500, 160}};
    for (auto [clock, start] : cases) EXPECT_EQ(MissileBandStart(clock), start) << "clock " << clock;
}

TEST_F(WeaponTest, MissileBandChangesBetweenPhase299And300) {
    ship.player.bombing = 1;
    ship.player.bombGauge = 400.0f;
    // The clock is advanced before the band is chosen: the first run uses 299 and band 0, the
    // second 300 and band 40.
    ship.player.phase = 298;
    Run<CBombCommand>();
    EXPECT_EQ(ship.player.bombMissiles[0]->alive, 1);
    Run<CBombCommand>();
    EXPECT_EQ(ship.player.phase, 300);
    // Missile 1 was the next free one of the old band, so its idle state shows that the band
    // really changed.
    EXPECT_EQ(ship.player.bombMissiles[1]->alive, 0);
    EXPECT_EQ(ship.player.bombMissiles[40]->alive, 1);
}

TEST_F(WeaponTest, MissileCurveDrawsThreeRandomNumbersInOrder) {
    ship.Place(1.0f, -6.0f);
    ship.player.bombing = 1;
    ship.player.bombGauge = 100.0f;
    ship.player.phase = 600;                                                  // clock 601: band 80
    for (int k = 0; k < 5; ++k) ship.player.bombMissiles[80 + k]->alive = 1;  // busy, on flat curves
    SharedRandom().Seed(12345);
    // A second generator with the same seed predicts the numbers. They must be taken in this
    // order, since each has its own range and belongs to its own control point.
    CRandomGenerator expected;
    expected.Seed(12345);
    const int32_t r1 = expected.Rand() % 25;
    const int32_t r2 = expected.Rand() % 50;
    const int32_t r3 = expected.Rand() % 100;
    Run<CBombCommand>();
    // Equal states show that launching a missile consumed three numbers, no more and no fewer.
    EXPECT_EQ(SharedRandom().State(), expected.State());
    CShotEntity* missile = Ship::Curved(ship.player.bombMissiles[85]);  // k = 5
    ASSERT_EQ(missile->alive, 1);
    const gfx::Matrix* p = missile->controlPoints;
    EXPECT_EQ(p[0].m[3][0], 1.0f);
    EXPECT_EQ(p[0].m[3][2], -6.0f);
    // r1 runs from 0 to 24, so the offset lies between -11.5 and 12.5. The ranges of 50 and 100
    // spread the next two points wider in the same way.
    EXPECT_EQ(p[1].m[3][0], 1.0f - static_cast<float>(r1) + 12.5f);
    // k / 2 is an integer division, so with k = 5 the point lies at -6 - 7.5 - 2 = -15.5.
    EXPECT_EQ(p[1].m[3][2], -6.0f - 7.5f - 2.0f);  // k / 2 = 2
    EXPECT_EQ(p[2].m[3][0], 1.0f - static_cast<float>(r2) + 25.0f);
    EXPECT_EQ(p[2].m[3][2], 10.0f);
    EXPECT_EQ(p[3].m[3][0], 1.0f - static_cast<float>(r3) + 50.0f);
    EXPECT_EQ(p[3].m[3][2], 20.0f);
    // This frame of bombing took 1 from the gauge.
    EXPECT_EQ(ship.player.bombGauge, 99.0f);
    EXPECT_EQ(missile->curveT, 0.0175f);
}

TEST_F(WeaponTest, AFullBandFiresNothingAndDrawsNothing) {
    ship.player.bombing = 1;
    // The clock starts in the first band, and these are its 40 missiles.
    for (int i = 0; i < 40; ++i) ship.player.bombMissiles[i]->alive = 1;
    SharedRandom().Seed(7);
    Run<CBombCommand>();
    // The state still equals the seed, so no random number is taken unless a missile can be
    // launched. The search does not run on into the next band either.
    EXPECT_EQ(SharedRandom().State(), 7u);
    EXPECT_EQ(ship.player.bombMissiles[40]->alive, 0);
}

TEST_F(WeaponTest, TheBombEndsWhenItsClockPasses1500AndNotWhenTheGaugeEmpties) {
    ship.player.bombing = 1;
    ship.player.bombGauge = 0.5f;
    ship.player.shotLevel = 2;
    ship.player.phase = 10;
    Run<CBombCommand>();
    // 0.5 - 1 falls below 0, so the gauge drops to the level below and continues at 490, as it
    // does when the fire key is held.
    EXPECT_EQ(ship.player.bombGauge, 490.0f);
    EXPECT_EQ(ship.player.shotLevel, 1);
    ship.player.bombGauge = 0.0f;
    ship.player.shotLevel = 0;
    Run<CBombCommand>();
    // At level 0 there is no lower level, so the gauge is floored at 0 and the bomb goes on
    // firing.
    EXPECT_EQ(ship.player.bombGauge, 0.0f);
    EXPECT_EQ(ship.player.bombing, 1);
    // One missile was launched by each of the two runs so far.
    EXPECT_EQ(AliveCount(ship.player.bombMissiles), 2);
    // This run moves the clock to 1501, past the end: bombing and the clock are cleared and no
    // third missile is launched, but the two in flight stay alive.
    ship.player.phase = 1500;
    Run<CBombCommand>();
    EXPECT_EQ(ship.player.bombing, 0);
    EXPECT_EQ(ship.player.phase, 0);
    EXPECT_EQ(AliveCount(ship.player.bombMissiles), 2);
    // Without a bomb the clock still counts.
    Run<CBombCommand>();
    EXPECT_EQ(ship.player.phase, 1);
}

}  // namespace
