/*
 * Steps a formation of 18 members and checks it between frames: nine carriers that fly in and
 * launch sparks, seven line members that descend, hold and fire, and two reserves that fill gaps.
 * The tests build a TestFormation from Layout, advance it with Run and read or change member
 * fields between runs. Member counters drive the phases and jump from 44 straight to 100, so the
 * run counts below are worked out from that skip.
 */
#include <cmath>
#include <set>

#include "TestFormation.h"
#include "patterns/PatternRelayFormation.h"

namespace {

class RelayTest : public FormationTest {
protected:
    // Carriers 0 to 8 with one spark each (or none where `sparks` leaves them out), then line
    // members and reserves with seven bullets each.
    static std::vector<int> Layout(const std::set<int>& sparks) {
        std::vector<int> children;
        for (int i = 0; i < 18; ++i) children.push_back(i <= 8 ? (sparks.count(i) ? 1 : 0) : 7);
        return children;
    }
    static std::set<int> AllCarriers() { return {0, 1, 2, 3, 4, 5, 6, 7, 8}; }

    void SetUp() override {
        FormationTest::SetUp();
        // Line member 9 stands at x = 0, so this aim is straight below it and its dash at 0.4 per
        // frame is almost wholly along z.
        SetAim(0.0f, -10.0f);
    }
};

TEST_F(RelayTest, InitLaysOutCarriersWedgeAndReserves) {
    TestFormation f(Layout(AllCarriers()));
    f[3].mode = 5;
    f.Run<CPatternRelayFormation>();
    EXPECT_EQ(f.group.patternStarted, 1);
    EXPECT_EQ(f.group.groupFrame, 0);
    EXPECT_EQ(f.group.memberFrame, 1);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(f[i].patternStarted, 1) << i;
        EXPECT_EQ(f[i].mode, 0) << i;
    }
    for (int i = 0; i <= 8; ++i) {
        SCOPED_TRACE(i);
        // The counter starts at -150 - 20i and has advanced once: carrier 0 reads -149 and carrier
        // 8 reads -309. While it is negative the carrier stays at its start point.
        EXPECT_EQ(f[i].memberFrame, -150 - 20 * i + 1);
        EXPECT_FLOAT_EQ(f[i].X(), 20.0f);
        EXPECT_FLOAT_EQ(f[i].Z(), -5.1f);
        EXPECT_FLOAT_EQ(f[i].velocityX, -0.3f);
        EXPECT_FLOAT_EQ(f[i].velocityZ, 0.1f);
        EXPECT_FLOAT_EQ(f[i].orbitSin, -0.001f);
    }
    // Line members and reserves descend from their first frame.
    struct Start {
        int index;
        float x, z;
    };
    const Start starts[] = {{9, 0.0f, 15.0f},  {10, -2.0f, 17.5f}, {11, 2.0f, 17.5f}, {12, -4.0f, 20.0f},
                            {15, 6.0f, 22.5f}, {16, 0.0f, 20.5f},  {17, 0.0f, 23.5f}};
    for (const Start& s : starts) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ(f[s.index].memberFrame, 1);
        EXPECT_FLOAT_EQ(f[s.index].velocityZ, -0.75f + 0.02f);
        EXPECT_FLOAT_EQ(f[s.index].X(), s.x);
        EXPECT_FLOAT_EQ(f[s.index].Z(), s.z + (-0.75f + 0.02f));
    }
    EXPECT_FLOAT_EQ(f[16].orbitRadius, 0.1f);
    EXPECT_FLOAT_EQ(f[17].orbitCos, 0.0f);
}

TEST_F(RelayTest, LineMembersSkipToCounter100HoldAndFireFans) {
    TestFormation f(Layout(AllCarriers()));
    f.Run<CPatternRelayFormation>(45);  // counters 0 to 44, then the jump
    EXPECT_EQ(f[9].memberFrame, 100);
    // After n frames the velocity is -0.75 + 0.02n, so 45 frames add up to -33.75 + 0.02 * 1035 =
    // -13.05.
    EXPECT_NEAR(f[9].Z(), 15.0f - 13.05f, 1e-4);
    EXPECT_EQ(f.Bullet(9, 0).alive, 0);
    const float z = f[9].Z();
    f.Run<CPatternRelayFormation>();  // 100: the fan is re-armed and fires
    for (int j = 0; j < 7; ++j) EXPECT_EQ(f.Bullet(9, j).alive, 1) << j;
    f.Run<CPatternRelayFormation>(99);  // to 199
    EXPECT_FLOAT_EQ(f[9].Z(), z);
    EXPECT_GT(f.Bullet(9, 0).memberFrame, 90);
    f.Run<CPatternRelayFormation>();  // 200: fired anew
    EXPECT_EQ(f.Bullet(9, 0).memberFrame, 1);
}

TEST_F(RelayTest, SparkRelaysToItsLinePartnerAndBothDash) {
    TestFormation f(Layout(AllCarriers()));
    // Carrier 0 waits 150 frames, flies for 45 at counters 0 to 44 and then jumps to 100, which
    // makes 195 runs.
    f.Run<CPatternRelayFormation>(195);
    ASSERT_EQ(f[0].memberFrame, 100);
    CEntity& spark = f.Bullet(0, 0);
    EXPECT_EQ(spark.alive, 0);
    const float cx = f[0].X(), cz = f[0].Z();
    EXPECT_NEAR(cx, 20.0f - 0.3f * 45.0f, 1e-4);
    f.Run<CPatternRelayFormation>();  // 100: launch toward the partner from the carrier
    EXPECT_EQ(spark.alive, 1);
    EXPECT_FLOAT_EQ(spark.orbitCos, f[9].X());
    EXPECT_FLOAT_EQ(spark.orbitSin, f[9].Z());
    EXPECT_NEAR(std::hypot(spark.velocityX, spark.velocityZ), 1.0f / 4.5f, 1e-6);
    EXPECT_FLOAT_EQ(spark.X(), cx + spark.velocityX);
    EXPECT_FLOAT_EQ(spark.Z(), cz + spark.velocityZ);
    EXPECT_FLOAT_EQ(f[0].X(), cx - 0.3f);  // the carrier flies on

    int frames = 0;
    while (f[9].mode != 1 && frames < 60) {
        f.Run<CPatternRelayFormation>();
        ++frames;
    }
    ASSERT_EQ(f[9].mode, 1);
    // The spark has 6.5 units to cover in x alone, about 29 frames at 1/4.5 per frame; the slope
    // in z adds the rest.
    EXPECT_NEAR(frames, 34, 2);
    EXPECT_EQ(spark.mode, 1);
    // Both were re-aimed at the player at 0.4 per frame by the fast shot's init step.
    EXPECT_EQ(f[9].patternStarted, 1);
    EXPECT_EQ(spark.patternStarted, 1);
    EXPECT_NEAR(std::hypot(f[9].velocityX, f[9].velocityZ), 0.4f, 1e-5);
    EXPECT_LT(f[9].velocityZ, -0.39f);
    EXPECT_NEAR(std::hypot(spark.velocityX, spark.velocityZ), 0.4f, 1e-5);
    // The attacking member's counter rises by two per frame from then on.
    const int32_t c = f[9].memberFrame;
    f.Run<CPatternRelayFormation>();
    EXPECT_EQ(f[9].memberFrame, c + 2);
}

TEST_F(RelayTest, SparkFliesOnWhenItsPartnerHasFallen) {
    TestFormation f(Layout(AllCarriers()));
    f.Run<CPatternRelayFormation>(195);
    // The partner falls after the carrier has reached counter 100 but before the launch step runs,
    // so the spark still gets an aim point and then keeps its launch velocity past it.
    f[9].alive = 0;
    f.Run<CPatternRelayFormation>();
    CEntity& spark = f.Bullet(0, 0);
    const float vx = spark.velocityX, vz = spark.velocityZ;
    f.Run<CPatternRelayFormation>(60);
    EXPECT_EQ(f[9].mode, 0);
    EXPECT_EQ(spark.mode, 0);
    EXPECT_EQ(spark.velocityX, vx);
    EXPECT_EQ(spark.velocityZ, vz);
    EXPECT_LT(spark.X(), f[9].X() - 3.0f);  // well past the aim point
}

TEST_F(RelayTest, SparkReachesAReservePartnerOnlyWhereItStands) {
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "reserve moved" : "reserve in place");
        // Only carrier 7 carries a spark, so no line member falls and the reserves stay idle.
        TestFormation f(Layout({7}));
        // Carrier 7 starts at -290, so 290 + 45 runs bring it to 100 and the 336th run launches.
        f.Run<CPatternRelayFormation>(336);  // carrier 7 launches at counter 100
        ASSERT_EQ(f.Bullet(7, 0).alive, 1);
        EXPECT_FLOAT_EQ(f.Bullet(7, 0).orbitCos, f[16].X());
        // The spark keeps the aim point taken at launch, so a shift of one unit puts the reserve
        // out of its reach.
        if (moved) f[16].X() = f[16].X() + 1.0f;
        // This ends at run 416, before idle reserves start to climb at counter 520 (465 runs), so
        // the climb cannot cause the miss.
        f.Run<CPatternRelayFormation>(80);
        EXPECT_EQ(f[16].mode, moved ? 0 : 1);
        EXPECT_EQ(f.Bullet(7, 0).mode, moved ? 0 : 1);
    }
}

TEST_F(RelayTest, AttackingLineMemberIsAliveAgainWhileAboveTheField) {
    struct Case {
        float z;
        int alive;
    };
    for (const Case c : {Case{0.0f, 1}, Case{-19.0f, 0}, Case{-25.0f, 0}}) {
        SCOPED_TRACE(c.z);
        TestFormation f(Layout({}));
        f.Run<CPatternRelayFormation>(50);
        f[10].mode = 1;
        f[10].patternStarted = 0;
        f[10].alive = 0;
        f[10].Z() = c.z;
        f.Run<CPatternRelayFormation>();
        EXPECT_EQ(f[10].alive, c.alive);
    }
}

struct SlotCase {
    std::set<int> fallen;
    // A target of 0 means that no slot was found; it cannot be mistaken for a line member, whose
    // indices run from 9 to 15.
    float target16, target17;
};

TEST_F(RelayTest, ReservesTakeTheSlotsOfFallenLineMembers) {
    const SlotCase cases[] = {
        {{}, 0.0f, 0.0f},         {{12}, 12.0f, 0.0f},      {{12, 14}, 12.0f, 14.0f},
        {{10, 12}, 10.0f, 12.0f}, {{12, 16}, 12.0f, 12.0f},  // reserve 17 skips 12 and, finding reserve 16, takes its target
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.fallen));
        TestFormation f(Layout(AllCarriers()));
        f.Run<CPatternRelayFormation>(45);
        // The members must fall before the search at counter 100. With {10, 12} the lower index
        // goes to reserve 16 and the next to 17. A fallen reserve still searches: with {12, 16},
        // reserve 16 gets target 12 too.
        for (int i : c.fallen) f[i].alive = 0;
        f.Run<CPatternRelayFormation>();  // reserves at counter 100: search
        EXPECT_FLOAT_EQ(f[16].orbitCos, c.target16);
        EXPECT_FLOAT_EQ(f[17].orbitCos, c.target17);
        EXPECT_FLOAT_EQ(f[16].orbitAngle, c.target16 != 0.0f ? 1.57f : 0.0f);
    }
}

TEST_F(RelayTest, ReserveTurnsTowardItsSlotAndSpeedsUp) {
    TestFormation f(Layout(AllCarriers()));
    f.Run<CPatternRelayFormation>(45);
    f[12].alive = 0;
    f.Run<CPatternRelayFormation>();  // target 12, heading 1.57
    const float x = f[16].X(), z = f[16].Z();
    EXPECT_NEAR(z, 20.5f - 13.05f, 1e-4);
    f.Run<CPatternRelayFormation>();
    // Slot 12 rests at (-4, 6.5): the heading to it is about 3.37, so the reserve turns up.
    const float a = 1.57f + 0.157f;
    // Going from 1.57 to 3.37 is more than one frame may turn, so the heading changes by 0.157.
    // The move uses the old radius of 0.1, which grows afterwards.
    EXPECT_FLOAT_EQ(f[16].orbitAngle, a);
    EXPECT_NEAR(f[16].X(), x + 0.1f * std::cos(a), 1e-6);
    EXPECT_NEAR(f[16].Z(), z + 0.1f * std::sin(a), 1e-6);
    EXPECT_FLOAT_EQ(f[16].orbitRadius, 0.1f + 0.004f);
}

TEST_F(RelayTest, IdleReserveClimbsAwayFromFrame520) {
    TestFormation f(Layout({}));
    // 45 frames up to the jump plus 420 from counter 100 to 520 give 465.
    f.Run<CPatternRelayFormation>(465);
    ASSERT_EQ(f[16].memberFrame, 520);
    const float z = f[16].Z();
    f.Run<CPatternRelayFormation>();
    EXPECT_FLOAT_EQ(f[16].velocityZ, 0.1f + 0.008f);
    EXPECT_FLOAT_EQ(f[16].Z(), z + (0.1f + 0.008f));
    while (f[16].alive == 1 && f.group.memberFrame < 700) f.Run<CPatternRelayFormation>();
    EXPECT_EQ(f[16].alive, 0);
    EXPECT_GT(f[16].Z(), 15.0f);
    EXPECT_EQ(f[9].alive, 1);  // line members hold their slots
}

}  // namespace
