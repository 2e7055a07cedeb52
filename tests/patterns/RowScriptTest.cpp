/*
 * Steps the row patterns one call at a time and compares the members with values worked out
 * alongside. The first tests cover the single movements (random drift, sway, row drift, dive) from
 * counters and positions set by hand; the last ones run the scripts that chain such movements at
 * fixed frames. Expected random numbers come from a copy of the shared generator taken before the
 * pattern runs, so the copy must be drawn in the pattern's own order, x before z. Floats are
 * mostly compared exactly, which requires the expected expressions to use the same operations in
 * the same order.
 */
#include "PatternFixture.h"
#include "patterns/PatternDiveAway.h"
#include "patterns/PatternEscortScript.h"
#include "patterns/PatternRandomDrift.h"
#include "patterns/PatternRowDrift.h"
#include "patterns/PatternRowScript.h"
#include "patterns/PatternSwayLaunch.h"

namespace {

using RowTest = PatternTest;

// A row of shooters as the scene builds formations 3 and 10: shootable members, each with its
// own bullets and mode, alive as the stage timeline brings them in.
std::vector<CFormation*> Row(FormationPool& pool, CFormation* group, int members, int bullets, int mode) {
    // Fill also sets memberDepth on the group and, below, on the members; without it a member
    // holds bullets but does not launch them, which the tests that set it to 0 rely on.
    std::vector<CFormation*> row = pool.Fill<CFormation>(group, members);
    for (CFormation* m : row) {
        pool.Fill<CDrivenEntity>(m, bullets);
        m->mode = mode;
        m->alive = 1;
    }
    return row;
}

float Draw(CRandomGenerator& g, int n, int offset, float scale) {
    return static_cast<float>(g.Rand() % n - offset) * scale;
}

TEST_F(RowTest, RandomDriftInitDrawsThenRedrawsEveryFiftyFrames) {
    CFormation group;
    const auto row = Row(pool, &group, 3, 0, 0);
    for (int j = 0; j < 3; ++j) SetPosition(row[j], 5.0f - 2.0f * j, 3.0f);
    CRandomGenerator expect = SharedRandom();
    float vx[3], vz[3];
    for (int j = 0; j < 3; ++j) {
        // The opening draw has no offset, so no member starts out leftward or downward: 0 to 0.07
        // in x and 0 to 0.05 in z.
        vx[j] = Draw(expect, 8, 0, 0.01f);
        vz[j] = Draw(expect, 6, 0, 0.01f);
    }
    ApplyPattern<CPatternRandomDrift>(&group);
    EXPECT_EQ(group.patternStarted, 1);
    EXPECT_EQ(group.groupFrame, 1);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(row[j]->memberFrame, 1);
        EXPECT_EQ(row[j]->X(), (5.0f - 2.0f * j) + vx[j]);
        EXPECT_EQ(row[j]->Z(), 3.0f + vz[j]);
    }
    // These are calls 2 to 49; the equal state afterwards shows that none of them drew a number.
    // The 50th call redraws.
    for (int f = 1; f < 49; ++f) ApplyPattern<CPatternRandomDrift>(&group);
    EXPECT_EQ(SharedRandom().State(), expect.State());
    ApplyPattern<CPatternRandomDrift>(&group);
    for (int j = 0; j < 3; ++j) {
        const float nx = Draw(expect, 16, 8, 0.01f);
        const float nz = Draw(expect, 12, 6, 0.01f);
        EXPECT_EQ(row[j]->velocityX, nx);
        EXPECT_EQ(row[j]->velocityZ, nz);
    }
    EXPECT_EQ(SharedRandom().State(), expect.State());
}

TEST_F(RowTest, RandomDriftFreezesAnAxisAtTheBoxEdge) {
    struct Case {
        float x, z;
        bool movesX, movesZ;
    };
    // The check reads the position before the move and ignores direction: 15.49 still steps to
    // 15.54, and -15.5 stays put although 0.05 points inward.
    const Case cases[] = {
        {15.5f, 0.0f, false, true}, {-15.5f, 0.0f, false, true}, {15.49f, 0.0f, true, true},
        {0.0f, 16.0f, true, false}, {0.0f, -16.0f, true, false}, {15.5f, 16.0f, false, false},
    };
    for (const Case& c : cases) {
        CFormation group;
        group.patternStarted = 1;
        CFormation* m = Row(pool, &group, 1, 0, 0)[0];
        m->memberFrame = 3;
        SetPosition(m, c.x, c.z);
        m->velocityX = 0.05f;
        m->velocityZ = 0.03f;
        ApplyPattern<CPatternRandomDrift>(&group);
        EXPECT_EQ(m->X(), c.movesX ? c.x + 0.05f : c.x) << c.x << ", " << c.z;
        EXPECT_EQ(m->Z(), c.movesZ ? c.z + 0.03f : c.z) << c.x << ", " << c.z;
    }
}

TEST_F(RowTest, SwayLaunchSwingsAcrossTheBand) {
    struct Case {
        float x, newVx;
    };
    // The push of 0.04 toward the band is applied before the move; -0.5 and 0 lie inside the band,
    // while 0.5 is already pushed back.
    const Case cases[] = {{-1.0f, 0.1f + 0.04f}, {0.5f, 0.1f - 0.04f}, {-0.5f, 0.1f}, {0.0f, 0.1f}, {-0.25f, 0.1f}};
    for (const Case& c : cases) {
        CFormation group;
        CFormation* m = Row(pool, &group, 1, 0, 0)[0];
        SetPosition(m, c.x, 2.0f);
        m->velocityX = 0.1f;
        ApplyPattern<CPatternSwayLaunch>(&group);
        EXPECT_EQ(m->velocityX, c.newVx) << c.x;
        EXPECT_EQ(m->X(), c.x + c.newVx) << c.x;
        EXPECT_EQ(m->Z(), 2.0f);
    }
}

TEST_F(RowTest, SwayLaunchSpacesChildrenThirtyApartAtFrameTen) {
    CFormation group;
    const auto row = Row(pool, &group, 2, 3, 4);
    row[1]->memberDepth = 0;  // holds bullets but declares none: never fires
    SetPosition(row[0], -0.25f, 5.0f);
    SetPosition(row[1], -0.25f, 5.0f);
    row[0]->memberFrame = 77;  // the init step restarts every member at 0
    const auto children = row[0]->Members();
    for (int f = 0; f < 10; ++f) ApplyPattern<CPatternSwayLaunch>(&group);
    for (CEntity* c : children) EXPECT_EQ(c->alive, 0);
    ApplyPattern<CPatternSwayLaunch>(&group);
    EXPECT_EQ(children[0]->memberFrame, 1);
    // The child counters start at 0, -30 and -60 and advance once in the launch frame itself; a
    // child stays hidden while its counter is negative.
    EXPECT_EQ(children[1]->memberFrame, -29);
    EXPECT_EQ(children[2]->memberFrame, -59);
    EXPECT_EQ(children[0]->alive, 1);
    EXPECT_EQ(children[0]->X(), -0.25f);
    EXPECT_FLOAT_EQ(children[0]->Z(), 5.0f - 0.3f);
    EXPECT_EQ(row[0]->groupFrame, 1);
    EXPECT_EQ(row[0]->memberFrame, 11);
    // Sixty more calls take child 2 from -59 to 1, past its start.
    for (int f = 0; f < 60; ++f) ApplyPattern<CPatternSwayLaunch>(&group);
    EXPECT_EQ(children[2]->alive, 1);
    for (CEntity* c : row[1]->Members()) {
        EXPECT_EQ(c->alive, 0);
        EXPECT_EQ(c->memberFrame, 0);
    }
    EXPECT_EQ(group.groupFrame, 71);
}

TEST_F(RowTest, RowDriftMovesSidewaysOnlyWhenBothEndsStayInside) {
    struct Case {
        float xFirst, xLast, vx;
        bool sideways;
    };
    // The two ends are tested differently. The right one goes by where the step would land: 15.45
    // + 0.07 = 15.52 is refused, 15.4 + 0.07 = 15.47 is allowed. The left one goes by where the
    // member stands, so -15.49 may step to -15.56.
    const Case cases[] = {
        {15.45f, 10.0f, 0.07f, false},  // the first member would cross 15.5
        {15.45f, 10.0f, -0.07f, true}, {15.4f, 10.0f, 0.07f, true},
        {0.0f, -15.5f, -0.07f, false},  // the last member has reached -15.5
        {0.0f, -15.49f, -0.07f, true},
    };
    for (const Case& c : cases) {
        CFormation group;
        const auto row = Row(pool, &group, 3, 0, 0);
        SetPosition(row[0], c.xFirst, 0.0f);
        SetPosition(row[1], 5.0f, -5.0f);  // on the z band's edge: frozen in z
        SetPosition(row[2], c.xLast, 15.9f);
        group.groupFrame = 10;
        group.velocityX = c.vx;
        group.velocityZ = 0.02f;
        ApplyPattern<CPatternRowDrift>(&group);
        const float dx = c.sideways ? c.vx : 0.0f;
        EXPECT_EQ(row[0]->X(), c.sideways ? c.xFirst + c.vx : c.xFirst) << c.xFirst << " " << c.xLast;
        EXPECT_EQ(row[1]->X(), 5.0f + dx);
        EXPECT_EQ(row[2]->X(), c.sideways ? c.xLast + c.vx : c.xLast);
        EXPECT_EQ(row[0]->Z(), 0.02f);
        EXPECT_EQ(row[1]->Z(), -5.0f);
        EXPECT_EQ(row[2]->Z(), 15.9f + 0.02f);
        for (CFormation* m : row) EXPECT_EQ(m->memberFrame, 1);
        EXPECT_EQ(group.groupFrame, 11);
    }
}

TEST_F(RowTest, RowDriftDrawsTheGroupVelocityEveryFiftyFrames) {
    CFormation group;
    const auto row = Row(pool, &group, 2, 0, 0);
    SetPosition(row[0], 1.0f, 1.0f);
    SetPosition(row[1], -1.0f, 1.0f);
    group.groupFrame = 49;
    CRandomGenerator expect = SharedRandom();
    const float vx = Draw(expect, 16, 8, 0.01f);
    const float vz = Draw(expect, 12, 6, 0.01f);
    ApplyPattern<CPatternRowDrift>(&group);
    EXPECT_EQ(group.velocityX, vx);
    EXPECT_EQ(group.velocityZ, vz);
    EXPECT_EQ(row[1]->X(), -1.0f + vx);
    EXPECT_EQ(row[1]->Z(), 1.0f + vz);
    // The velocity belongs to the group here; the members' own fields stay 0, unlike in random
    // drift.
    EXPECT_EQ(row[0]->velocityX, 0.0f);

    // An empty group returns before it counts or draws: its frame stays at 49 and the generator
    // state is unchanged.
    CFormation empty;
    empty.groupFrame = 49;
    ApplyPattern<CPatternRowDrift>(&empty);
    EXPECT_EQ(empty.groupFrame, 49);
    EXPECT_EQ(SharedRandom().State(), expect.State());
}

TEST_F(RowTest, DiveAwayBrakesAcceleratesFiresAndRetiresPastSixteen) {
    struct Case {
        int memberFrame;
        float z;
        float newVz;
        bool moves, fires, alive;
    };
    // Below counter 100 the member waits, from 100 to 149 it loses 0.005 per frame, and from 150
    // it gains 0.007 and fires. The velocity changes before the move and the limit is tested after
    // it: 15.9 + 0.107 = 16.007 retires the member, which still fires in that frame.
    const Case cases[] = {
        {99, 0.0f, 0.1f, false, false, true},
        {100, 0.0f, 0.1f - 0.005f, true, false, true},
        {149, 0.0f, 0.1f - 0.005f, true, false, true},
        {150, 0.0f, 0.1f + 0.007f, true, true, true},
        {200, 15.9f, 0.1f + 0.007f, true, true, false},
        {200, 15.89f, 0.1f + 0.007f, true, true, true},  // lands on 15.997
    };
    for (const Case& c : cases) {
        CFormation group;
        CFormation* m = Row(pool, &group, 1, 2, 4)[0];
        SetPosition(m, 1.0f, c.z);
        m->memberFrame = c.memberFrame;
        m->velocityX = 0.02f;
        m->velocityZ = 0.1f;
        ApplyPattern<CPatternDiveAway>(&group);
        EXPECT_EQ(group.patternStarted, 1);
        EXPECT_EQ(group.groupFrame, 1);
        EXPECT_EQ(m->memberFrame, c.memberFrame + 1);
        EXPECT_EQ(m->velocityZ, c.newVz) << c.memberFrame;
        EXPECT_EQ(m->X(), c.moves ? 1.0f + 0.02f : 1.0f) << c.memberFrame;
        EXPECT_EQ(m->Z(), c.moves ? c.z + c.newVz : c.z) << c.memberFrame;
        EXPECT_EQ(m->alive, c.alive ? 1 : 0) << c.memberFrame << " " << c.z;
        EXPECT_EQ(m->Members()[0]->alive, c.fires ? 1 : 0) << c.memberFrame;
    }
}

TEST_F(RowTest, DiveAwayLeafMembersNeverLaunch) {
    CFormation group;
    CFormation* m = Row(pool, &group, 1, 2, 4)[0];
    // Depth 0 blocks the launch although counter 160 lies in the firing phase; a group frame of 0
    // shows that the shot was never stepped.
    m->memberDepth = 0;
    m->memberFrame = 160;
    ApplyPattern<CPatternDiveAway>(&group);
    EXPECT_EQ(m->groupFrame, 0);
    EXPECT_EQ(m->Members()[0]->alive, 0);
}

// Formation 3: eight E001 members with seven dropping bullets each.
TEST_F(RowTest, RowScriptRunsDriftSwayAndDive) {
    CFormation group;
    const auto row = Row(pool, &group, 8, 7, 4);
    CRandomGenerator expect = SharedRandom();
    ApplyPattern<CPatternRowScript>(&group);
    EXPECT_EQ(group.memberFrame, 1);
    for (int j = 0; j < 8; ++j) {
        const float vx = Draw(expect, 8, 0, 0.01f);
        const float vz = Draw(expect, 6, 0, 0.01f);
        EXPECT_EQ(row[j]->X(), static_cast<float>(5 - 2 * j) + vx) << j;
        EXPECT_EQ(row[j]->Z(), 3.0f + vz) << j;
        EXPECT_EQ(row[j]->Y(), 0.0f);
    }
    for (int t = 2; t < 500; ++t) ApplyPattern<CPatternRowScript>(&group);
    EXPECT_EQ(row[0]->memberFrame, 499);
    ApplyPattern<CPatternRowScript>(&group);  // t = 500: the sway starts over the counters
    EXPECT_EQ(row[0]->memberFrame, 1);
    // Call 500 was the sway's frame 0, so its launch at frame 10 falls on call 510, the last of
    // this loop.
    for (int t = 501; t < 511; ++t) {
        EXPECT_EQ(row[0]->Members()[0]->alive, 0);
        ApplyPattern<CPatternRowScript>(&group);
    }
    EXPECT_EQ(row[0]->Members()[0]->alive, 1);
    for (int t = 511; t < 750; ++t) ApplyPattern<CPatternRowScript>(&group);
    float vx[8];
    for (int j = 0; j < 8; ++j) vx[j] = row[j]->velocityX;
    ApplyPattern<CPatternRowScript>(&group);  // t = 750: dive, every member at 150 + 2j
    // With counters starting at 150 or more, the braking phase is skipped. The switch clears
    // velocityZ, which leaves just the first gain of 0.007, and cuts velocityX to a tenth.
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(row[j]->memberFrame, 151 + 2 * j);
        EXPECT_EQ(row[j]->velocityX, vx[j] * 0.1f);
        EXPECT_EQ(row[j]->velocityZ, 0.007f);
        EXPECT_EQ(row[j]->alive, 1);
    }
    for (int t = 751; t < 1000; ++t) ApplyPattern<CPatternRowScript>(&group);
    for (CFormation* m : row) {
        EXPECT_EQ(m->alive, 0);
        EXPECT_GT(m->Z(), 16.0f);
    }
}

// Formation 10: five E002 members with ten aimed bullets each.
TEST_F(RowTest, RowDriftDiveStartsFromADrawnPointAndDivesLastMemberFirst) {
    CFormation group;
    const auto row = Row(pool, &group, 5, 10, 3);
    CRandomGenerator expect = SharedRandom();
    const float x0 = static_cast<float>(expect.Rand() % 20) - 10.0f;
    const float z0 = static_cast<float>(expect.Rand() % 10);
    ApplyPattern<CPatternRowDriftDive>(&group);
    EXPECT_EQ(group.memberFrame, 1);
    // The group has no velocity before its first draw, so the opening call leaves the row on its
    // start points.
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(row[j]->X(), x0 - static_cast<float>(2 * j));
        EXPECT_EQ(row[j]->Z(), z0);
    }
    for (int t = 1; t < 200; ++t) ApplyPattern<CPatternRowDriftDive>(&group);
    float x[5], z[5];
    for (int j = 0; j < 5; ++j) {
        x[j] = row[j]->X();
        z[j] = row[j]->Z();
    }
    // Here t counts from 0, unlike in the row script test, so this is the 201st call. The member
    // counters are set to 30 + 20j: the last one, at 110, is already braking while the other four,
    // at 30 to 90, still wait.
    ApplyPattern<CPatternRowDriftDive>(&group);  // t = 200
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(row[j]->memberFrame, 31 + 20 * j);
        EXPECT_EQ(row[j]->Z(), z[j]) << j;
        EXPECT_EQ(row[j]->velocityZ, 0.0f);
    }
    EXPECT_EQ(row[4]->velocityZ, -0.005f);
    EXPECT_EQ(row[4]->X(), x[4]);
    EXPECT_EQ(row[4]->Z(), z[4] - 0.005f);
    // The last member reaches counter 150 at t = 240 and fires; member 0 is at 70 by then, 80
    // frames short of firing.
    for (int t = 201; t <= 240; ++t) ApplyPattern<CPatternRowDriftDive>(&group);
    EXPECT_EQ(row[4]->Members()[0]->alive, 1);
    EXPECT_EQ(row[0]->Members()[0]->alive, 0);
    for (int t = 241; t < 700; ++t) ApplyPattern<CPatternRowDriftDive>(&group);
    for (CFormation* m : row) EXPECT_EQ(m->alive, 0);
}

TEST_F(RowTest, EscortScriptSwitchesToSwayAtNineTenAndDivesTheFirstTwelve) {
    CFormation boss;
    const auto escorts = Row(pool, &boss, 14, 10, 4);
    ApplyPattern<CPatternEscortScript>(&boss);
    EXPECT_EQ(boss.memberFrame, 1);
    for (int j = 0; j < 14; ++j) {
        // Laid out from x = 5 leftward; those placed beyond -15.5 stay frozen in x.
        const float base = static_cast<float>(5 - 2 * j);
        if (base < -15.5f) {
            EXPECT_EQ(escorts[j]->X(), base) << j;
        } else {
            // Centre and tolerance together accept a shift of 0 to 0.07, the range of random
            // drift's opening draw.
            EXPECT_NEAR(escorts[j]->X(), base + 0.035f, 0.0351f) << j;
        }
    }

    boss.memberFrame = 909;
    // The sway's init step restarts the escort counters, so 60 turning into 1 rather than 61 marks
    // the switch.
    escorts[0]->memberFrame = 60;
    ApplyPattern<CPatternEscortScript>(&boss);
    EXPECT_EQ(boss.patternStarted, 1);
    EXPECT_EQ(escorts[0]->memberFrame, 1);

    boss.memberFrame = 1359;
    for (int j = 0; j < 14; ++j) {
        SetPosition(escorts[j], 1.0f, 14.995f);
        escorts[j]->velocityX = 0.01f;
        escorts[j]->velocityZ = 0.0f;
        escorts[j]->memberFrame = 5;
        escorts[j]->groupFrame = 0;
        for (CEntity* b : escorts[j]->Members()) b->alive = 0;
    }
    ApplyPattern<CPatternEscortScript>(&boss);
    for (int j = 0; j < 14; ++j) {
        const bool dives = j < 12;
        EXPECT_EQ(escorts[j]->velocityZ, dives ? 0.007f : 0.0f) << j;
        EXPECT_EQ(escorts[j]->X(), dives ? 1.01f : 1.0f) << j;
        // The limit in this dive is 15, not the 16 of the dive-away pattern.
        EXPECT_EQ(escorts[j]->alive, dives ? 0 : 1) << j;  // 15.002 is past 15
        EXPECT_EQ(escorts[j]->memberFrame, 5);
        EXPECT_EQ(escorts[j]->Members()[0]->alive, 0);  // the escort died first
        // The shot is still stepped after the escort retires, which is why its frame reads 1
        // although no bullet came alive.
        EXPECT_EQ(escorts[j]->groupFrame, dives ? 1 : 0) << j;
    }
}

}  // namespace
