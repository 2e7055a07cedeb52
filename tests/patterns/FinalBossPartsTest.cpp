// The final boss's members on their own: entry of the three animated parts, unfolding with the
// segments, the sweep, the gun cycles, the key-mesh weights of an attack, and the dasher.

#include <gtest/gtest.h>

#include <cmath>

#include "BossFixture.h"
#include "patterns/PatternBossCentrePart.h"
#include "patterns/PatternBossDasher.h"
#include "patterns/PatternBossLeftPart.h"
#include "patterns/PatternBossRightPart.h"
#include "patterns/PatternFinalBossPart.h"

namespace {

using namespace bosstest;

// Drives the patterns of the boss's members one at a time, without the formation step that
// normally coordinates them. A test writes the state that step would supply, such as phase,
// countdown and velocity, applies the pattern for one or more frames, and reads the result from
// the part and its members. Positions follow from a fixed amount per frame, so expected values are
// the start plus frames times speed. Gun cycles depend on the parity of draws from the shared
// random generator, so tests seed it first, or compare its state to prove that nothing was drawn.
class BossPartTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        // The side parts need 24 members: segments sit at 0 to 9 and the barrage bullets at 12 to
        // 23.
        left = pool.Part(24, 0);
        right = pool.Part(24, 0);
        // Volley bullets start at index 256, so 280 members leave room for 24 of them, four
        // chevrons of six. A smaller part would have fewer volley bullets to check.
        centre = pool.Part(280, 0);
    }
    // A part past its start step at timeline value c, placed at (x, 0, z).
    static void Ready(CAnimatedEntity* part, int c, float x, float z) { ReadyPart(part, c, x, 0.0f, z); }
    CAnimatedEntity* left = nullptr;
    CAnimatedEntity* right = nullptr;
    CAnimatedEntity* centre = nullptr;
};

TEST_F(BossPartTest, PartsStartFromTheResetPoseAndSlideIntoTheirPlaces) {
    // The parts begin far from their entry points, so the positions checked below can only come
    // from the start step and not from where the parts happened to be.
    for (CAnimatedEntity* p : {left, right, centre}) PlacePart(p, 99.0f, 99.0f, 99.0f);
    // A nonzero timer makes the later check for 0 meaningful: the start step has to clear it.
    centre->volleyTimer = 7;
    for (int i = 0; i < 280; ++i) {
        ApplyPattern<CPatternBossLeftPart>(left);
        ApplyPattern<CPatternBossRightPart>(right);
    }
    // (-25, -0.2, 17.5) + 280 * (0.054, 0, -0.05), and the mirror from (25, 0, 19).
    EXPECT_NEAR(PartPosition(left).x, -9.88f, 1e-3f);
    EXPECT_NEAR(PartPosition(left).y, -0.2f, 1e-6f);
    EXPECT_NEAR(PartPosition(left).z, 3.5f, 1e-3f);
    EXPECT_NEAR(PartPosition(right).x, 9.88f, 1e-3f);
    EXPECT_NEAR(PartPosition(right).z, 5.0f, 1e-3f);
    EXPECT_EQ(left->memberFrame, 280);
    EXPECT_EQ(left->alive, 1);
    EXPECT_FLOAT_EQ(left->world.m[0][0], 1.0f);
    ApplyPattern<CPatternBossLeftPart>(left);
    EXPECT_NEAR(PartPosition(left).x, -9.88f, 1e-3f);  // arrived

    // The centre waits at z = 25 for 200 frames. It then covers 19 units in 380 frames, 0.05 a
    // frame, and ends at z = 6.
    for (int i = 0; i < 200; ++i) ApplyPattern<CPatternBossCentrePart>(centre);
    EXPECT_EQ(centre->volleyTimer, 0);
    EXPECT_FLOAT_EQ(PartPosition(centre).z, 25.0f);
    for (int i = 0; i < 380; ++i) ApplyPattern<CPatternBossCentrePart>(centre);
    EXPECT_NEAR(PartPosition(centre).z, 6.0f, 1e-3f);
    EXPECT_FLOAT_EQ(PartPosition(centre).x, 0.0f);
}

// The expected count is (c - 580) / 10 + 1 in whole numbers: 589 still gives 1, 590 gives 2, and
// 635 gives 5 + 1 = 6.
TEST_F(BossPartTest, SegmentsAppearOnePerTenFramesWhileThePartUnfolds) {
    const struct {
        int c;
        int shown;
    } cases[] = {{580, 1}, {589, 1}, {590, 2}, {635, 6}, {679, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        // One part serves every case, so segments shown by the case before must be hidden again or
        // they would be counted here.
        for (CEntity* m : left->members) m->alive = 0;
        Ready(left, c.c, -10.0f, 6.0f);
        ApplyPattern<CPatternBossLeftPart>(left);
        // Checking twelve members rather than ten shows that the two after the last segment stay
        // hidden even at 679.
        for (int k = 0; k < 12; ++k) EXPECT_EQ(left->members[static_cast<size_t>(k)]->alive, k < c.shown ? 1 : 0) << k;
        EXPECT_EQ(left->morphEnabled, 0);
    }
}

// Segment columns of both side parts: the inner five step out from the part, the outer five
// step back, 1.4 (left) or 1.5 (right) apart in z, below the play plane.
TEST_F(BossPartTest, SegmentColumnsOfBothSidesAndTheSweepOfTheOuterFive) {
    Ready(left, 700, -10.0f, 6.0f);
    Ready(right, 700, 10.0f, 6.0f);
    left->phase = right->phase = 0;
    ApplyPattern<CPatternBossLeftPart>(left);
    ApplyPattern<CPatternBossRightPart>(right);
    // Gun cycles may have hidden them; the positions are set all the same.
    const struct {
        int k;
        float leftX, leftZ, rightX, rightZ;
    } column[] = {
        {0, -10.0f, 6.0f, 10.0f, 6.0f},   {3, -11.5f, 1.8f, 11.5f, 1.5f}, {4, -12.0f, 0.4f, 12.0f, 0.0f},
        {5, -11.1f, -1.0f, 11.1f, -1.5f}, {9, -9.1f, -6.6f, 9.1f, -7.5f},
    };
    for (const auto& s : column) {
        SCOPED_TRACE(s.k);
        CEntity* l = left->members[static_cast<size_t>(s.k)];
        CEntity* r = right->members[static_cast<size_t>(s.k)];
        EXPECT_NEAR(l->X(), s.leftX, 1e-5f);
        EXPECT_NEAR(l->Z(), s.leftZ, 1e-5f);
        EXPECT_FLOAT_EQ(l->Y(), -10.0f);
        EXPECT_NEAR(r->X(), s.rightX, 1e-5f);
        EXPECT_NEAR(r->Z(), s.rightZ, 1e-5f);
    }

    // In an attack the outer segments swing forward by up to 8.75 and back.
    const struct {
        int swing;
        float sweep;
    } sweeps[] = {{350, 0.0f}, {262, 4.4f}, {175, 8.75f}, {174, 8.7f}, {1, 0.05f}};
    // The sweep is 0.05 for each frame to the nearer end of the 350-frame countdown. At 262 that
    // is 88 * 0.05 = 4.4, at 174 it is 174 * 0.05 = 8.7, and the peak of 8.75 falls at 175.
    for (const auto& s : sweeps) {
        SCOPED_TRACE(s.swing);
        Ready(left, 700, -10.0f, 6.0f);
        left->phase = 2;
        left->swingTimer = s.swing;
        // Zero is the value at which a new gun cycle would be drawn outside an attack, so finding
        // it still 0 afterwards proves that the attack held the guns back.
        left->groupFrame = 0;
        ApplyPattern<CPatternBossLeftPart>(left);
        EXPECT_NEAR(left->members[7]->Z(), 6.0f - 1.4f * 7 + s.sweep, 1e-5f);
        // Segment 4 is the last of the inner five and does not sweep: it stays at 6 - 1.4 * 4 =
        // 0.4 whatever the countdown says.
        EXPECT_NEAR(left->members[4]->Z(), 0.4f, 1e-5f);
        // No gun cycle starts during an attack: the segments stay shown.
        EXPECT_EQ(left->members[7]->alive, 1);
        EXPECT_EQ(left->groupFrame, 0);
    }
}

TEST_F(BossPartTest, ASilentGunCycleHidesEveryMemberEachFrame) {
    // An odd first draw gives a silent cycle of 200 frames, which reads 199 after this frame's
    // decrement. An even draw arms the gun for 400.
    SharedRandom().Seed(SeedWithDrawParities({1}));
    Ready(left, 700, -10.0f, 6.0f);
    left->phase = 1;
    for (CEntity* m : left->members) m->alive = 1;
    ApplyPattern<CPatternBossLeftPart>(left);
    EXPECT_EQ(left->groupFrame, 199);
    EXPECT_EQ(left->mode, 0);
    for (CEntity* m : left->members) EXPECT_EQ(m->alive, 0);
    // The generator state is saved because a stray draw would change it even if the visible result
    // stayed the same.
    const uint32_t state = SharedRandom().State();
    ApplyPattern<CPatternBossLeftPart>(left);  // the segments are placed and hidden again
    for (CEntity* m : left->members) EXPECT_EQ(m->alive, 0);
    EXPECT_NEAR(left->members[2]->X(), -11.0f, 1e-5f);
    EXPECT_EQ(SharedRandom().State(), state);  // no new cycle drawn while one runs
    EXPECT_EQ(left->groupFrame, 198);
}

TEST_F(BossPartTest, AnArmedGunCycleFiresTheBarrageFromTheFirstFrameAndKeepsTheSegments) {
    SharedRandom().Seed(SeedWithDrawParities({0}));
    Ready(right, 700, 10.0f, 6.0f);
    right->phase = 1;
    ApplyPattern<CPatternBossRightPart>(right);
    EXPECT_EQ(right->mode, 1);
    EXPECT_EQ(right->groupFrame, 399);
    EXPECT_EQ(right->patternStarted, 1);  // cleared to arm the barrage, which set it again
    EXPECT_EQ(right->memberFrame, 701);   // so the part's own start step does not run
    for (int k = 0; k < 10; ++k) EXPECT_EQ(right->members[static_cast<size_t>(k)]->alive, 1) << k;
    // The twelve bullets form a ring: twelve steps of 0.5233333 make 6.28 radians, one full turn.
    // Bullet 15 is at the quarter turn, so its z is 7.5 + 0.125 = 7.625. The ring's centre lies
    // 1.5 ahead of the part's z of 6.
    for (int k = 12; k < 24; ++k) {
        SCOPED_TRACE(k);
        CEntity* b = right->members[static_cast<size_t>(k)];
        EXPECT_EQ(b->alive, 1);
        EXPECT_NEAR(b->Z(), 7.5f + 0.125f * std::sin((k - 12) * 0.5233333f), 1e-5f);
    }
    // Once armed, a later cycle that draws odd is a 200-frame cycle that still fires.
    right->groupFrame = 0;
    SharedRandom().Seed(SeedWithDrawParities({1}));
    ApplyPattern<CPatternBossRightPart>(right);
    EXPECT_EQ(right->groupFrame, 199);
    EXPECT_EQ(right->members[0]->alive, 1);
}

TEST_F(BossPartTest, TheCentrePartsTwoGunsDrawTheirCyclesInOrder) {
    // The first draw belongs to the volley and the second to the spray. The volley's cycle lasts
    // 200 frames either way, and parity only decides mode; the spray's lasts 500 frames on an even
    // draw and 200 on an odd one. The mixed rows would fail if the two draws were swapped.
    const struct {
        int first, second;
        int mode, groupFrame, volleyTimer;
        bool volleyRespaced, sprayRespaced;
    } cases[] = {
        {0, 0, 1, 199, 499, true, true},
        {0, 1, 1, 199, 199, true, false},
        {1, 0, 0, 199, 499, false, true},
        {1, 1, 0, 199, 199, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << c.second);
        SharedRandom().Seed(SeedWithDrawParities({c.first, c.second}));
        Ready(centre, 700, 0.0f, 9.0f);
        centre->phase = 1;
        // The same part runs all four cases, so a mode of 1 left by an earlier row has to be
        // cleared before a row that expects an unarmed volley.
        centre->mode = 0;
        centre->groupFrame = 0;
        centre->volleyTimer = 0;
        for (CEntity* m : centre->members) {
            // 100 is a marker that tells three outcomes apart: a counter still at 100 was not run,
            // 101 was advanced once, and a negative one was spaced out afresh.
            m->memberFrame = 100;
            m->alive = 1;
        }
        ApplyPattern<CPatternBossCentrePart>(centre);
        EXPECT_EQ(centre->mode, c.mode);
        EXPECT_EQ(centre->groupFrame, c.groupFrame);
        EXPECT_EQ(centre->volleyTimer, c.volleyTimer);
        EXPECT_EQ(centre->patternStarted, 1);
        // Volley bullet 6 (second chevron), spray bullet 20 (pair 10).
        EXPECT_EQ(centre->members[262]->memberFrame, c.volleyRespaced ? -19 : (c.mode == 1 ? 101 : 100));
        // Pair 10 waits 3 * 10 frames and is advanced once in the same frame, giving -29. In the
        // same way the second chevron reads -20 + 1 = -19.
        EXPECT_EQ(centre->members[20]->memberFrame, c.sprayRespaced ? -29 : 101);
        // An unarmed volley hides its bullets; the spray always runs while the part is alive.
        EXPECT_EQ(centre->members[262]->alive, c.mode == 1 ? 1 : 0);
        EXPECT_EQ(centre->members[20]->alive, 1);
    }
}

// The cycle timers keep counting down on a dead part, so hiding the bullets must depend on the
// part's alive flag and not on a cycle ending.
TEST_F(BossPartTest, ADeadCentrePartHidesTheBulletsOfCyclesStillRunning) {
    Ready(centre, 700, 0.0f, 9.0f);
    centre->alive = 0;
    centre->mode = 1;
    centre->groupFrame = 10;
    centre->volleyTimer = 10;
    for (CEntity* m : centre->members) m->alive = 1;
    const uint32_t state = SharedRandom().State();
    ApplyPattern<CPatternBossCentrePart>(centre);
    for (CEntity* m : centre->members) EXPECT_EQ(m->alive, 0);
    EXPECT_EQ(centre->groupFrame, 9);
    EXPECT_EQ(centre->volleyTimer, 9);
    EXPECT_EQ(SharedRandom().State(), state);
}

TEST_F(BossPartTest, AttackWeightsAlwaysAddUpToOneAndFollowTheCountdown) {
    const struct {
        bool centre;
        int swing;
        float w0, w1, w2;
    } cases[] = {
        {false, 350, 0.9978512f, 0.0021488f, 0.0f}, {false, 265, 0.0f, 0.9597854f, 0.0402146f},
        {false, 200, 0.0f, 0.0602003f, 0.9397997f}, {false, 1, 0.9918400f, 0.0081600f, 0.0f},
        {true, 350, 0.0143195f, 0.9856805f, 0.0f},  // outside 100 < T < 265 the centre uses 268
        {true, 265, 0.0143195f, 0.9856805f, 0.0f},  {true, 264, 0.0f, 0.9416259f, 0.0583741f},
        {true, 101, 0.0f, 0.8807356f, 0.1192644f},  {true, 100, 0.0143195f, 0.9856805f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.centre ? "centre " : "side ") << c.swing);
        CAnimatedEntity* part = c.centre ? centre : left;
        Ready(part, 700, 0.0f, 9.0f);
        part->phase = 2;
        part->swingTimer = c.swing;
        // Both timers are in mid-cycle, so no new gun cycle is drawn while the weights are
        // checked.
        part->groupFrame = 5;
        part->volleyTimer = 5;
        if (c.centre) {
            ApplyPattern<CPatternBossCentrePart>(part);
        } else {
            ApplyPattern<CPatternBossLeftPart>(part);
        }
        EXPECT_EQ(part->morphEnabled, 1);
        EXPECT_NEAR(part->morphWeights[0], c.w0, 1e-5f);
        EXPECT_NEAR(part->morphWeights[1], c.w1, 1e-5f);
        EXPECT_NEAR(part->morphWeights[2], c.w2, 1e-5f);
        EXPECT_EQ(part->morphWeights[3], 0.0f);
    }
    for (bool centrePart : {false, true}) {
        // The range starts at -1 because that is the value the countdown holds once an attack is
        // over.
        for (int t = -1; t <= 350; ++t) {
            float w[4];
            FlashWeights(FlashBlend(t, centrePart), w);
            EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-6f) << t;
            EXPECT_GE(std::min({w[0], w[1], w[2]}), 0.0f) << t;
            // Keys 0 and 2 are never mixed: a blend runs only between neighbouring keys, by way of
            // key 1.
            EXPECT_TRUE(w[0] == 0.0f || w[2] == 0.0f) << t;
        }
    }
}

TEST_F(BossPartTest, BeforeUnfoldingTheAttackFlashIsNotDrawn) {
    Ready(left, 400, -10.0f, 6.0f);
    left->phase = 2;
    left->swingTimer = 200;
    ApplyPattern<CPatternBossLeftPart>(left);
    EXPECT_EQ(left->morphEnabled, 0);
    // The weights are still worked out from the countdown, with the same value as the side row for
    // 200 above; only the enable flag keeps them from being used.
    EXPECT_NEAR(left->morphWeights[2], 0.9397997f, 1e-5f);
}

TEST_F(BossPartTest, APartBouncesSoftlyAtTheEdgesOfItsBox) {
    const struct {
        float x, z, vx, vz;
        float vxAfter, vzAfter;
    } cases[] = {
        {0.4f, 6.0f, 0.2f, 0.0f, -0.02f, 0.0f},    // x max 0.5
        {-20.4f, 6.0f, -0.2f, 0.1f, 0.02f, 0.1f},  // x min -20.5
        {-5.0f, 10.4f, 0.0f, 0.2f, 0.0f, -0.02f},  // z max 10.5
        {-5.0f, 2.6f, 0.1f, -0.2f, 0.1f, 0.02f},   // z min 2.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
        // Frame 300 lies after the 280-frame entry and before unfolding at 580, so only the wander
        // velocity moves the part.
        Ready(left, 300, c.x, c.z);
        left->phase = 1;
        left->velocityX = c.vx;
        left->velocityZ = c.vz;
        ApplyPattern<CPatternBossLeftPart>(left);
        EXPECT_NEAR(left->velocityX, c.vxAfter, 1e-7f);
        EXPECT_NEAR(left->velocityZ, c.vzAfter, 1e-7f);
        EXPECT_NEAR(PartPosition(left).x, c.x + c.vxAfter, 1e-6f);
        EXPECT_NEAR(PartPosition(left).z, c.z + c.vzAfter, 1e-6f);
    }
}

class DasherTest : public BossTest {
protected:
    void Frame() { ApplyPattern<CPatternBossDasher>(dasher); }
    CFormation* dasher = pool.Make<CFormation>();
};

TEST_F(DasherTest, StartsBeyondTheFarEdgeAndCreepsInFrom200To580) {
    dasher->phase = 0;
    Frame();
    EXPECT_EQ(dasher->alive, 1);
    EXPECT_FLOAT_EQ(dasher->Z(), 20.0f);
    for (int i = 1; i < 200; ++i) Frame();
    EXPECT_FLOAT_EQ(dasher->Z(), 20.0f);
    // With the 200 frames already run this reaches 580: 380 * 0.05 = 19 takes the dasher from z =
    // 20 to 1.
    for (int i = 0; i < 380; ++i) Frame();
    EXPECT_NEAR(dasher->Z(), 1.0f, 1e-3f);
    EXPECT_EQ(dasher->memberFrame, 580);
}

TEST_F(DasherTest, BouncesWithTheWanderVelocityThenRamsAndLeaves) {
    MarkStarted(dasher, 600);
    dasher->phase = 1;
    SetPosition(dasher, 10.4f, 4.0f);
    dasher->velocityX = 0.2f;
    dasher->velocityZ = 0.05f;
    Frame();
    EXPECT_NEAR(dasher->velocityX, -0.02f, 1e-7f);
    EXPECT_NEAR(dasher->X(), 10.38f, 1e-6f);
    EXPECT_NEAR(dasher->Z(), 4.05f, 1e-6f);

    // Held in attack until the countdown is under 182, then aimed at the player at 1.0.
    dasher->phase = 2;
    // The countdown is written by hand, since the formation step that sets it for a whole boss is
    // not run here. 182 and 181 are the two sides of the limit.
    dasher->groupFrame = 182;
    Frame();
    EXPECT_EQ(dasher->phase, 2);
    dasher->groupFrame = 181;
    // The aim lies 6 to the left of and 8 below the point one more drift step of (-0.02, 0.05)
    // would reach. The distance is 10, so the ram velocity comes out near (-0.6, -0.8).
    SetAim(10.38f - 6.0f - 0.02f, 4.1f - 8.0f);
    // The position is taken before the frame because the dasher aims from where it stands and then
    // moves.
    const float x = dasher->X(), z = dasher->Z();
    Frame();
    EXPECT_EQ(dasher->phase, 3);
    const float dx = GameContext().aimPosition.x - x, dz = GameContext().aimPosition.z - z;
    const float d = std::sqrt(dx * dx + dz * dz);
    EXPECT_NEAR(dasher->velocityX, dx / d, 1e-6f);
    EXPECT_NEAR(dasher->velocityZ, dz / d, 1e-6f);
    // Ramming: no bounce, the dasher leaves the field and is retired below z = -20.
    for (int i = 0; i < 40 && dasher->alive == 1; ++i) Frame();
    // At about 0.8 a frame the way from z = 4.1 to below -20 takes some 31 frames, so the limit of
    // 40 is enough, and a dasher that never retires fails here instead of looping forever.
    EXPECT_EQ(dasher->alive, 0);
    EXPECT_LT(dasher->Z(), -20.0f);
    EXPECT_NEAR(dasher->velocityX, dx / d, 1e-6f);
}

}  // namespace
