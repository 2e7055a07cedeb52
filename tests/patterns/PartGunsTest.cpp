// The centre part's two guns: chevrons of six that rise, spread and aim; the paired spray with
// its jitter; and the one started flag both test.

#include <gtest/gtest.h>

#include <cmath>

#include "BossFixture.h"
#include "patterns/PatternPartSpray.h"
#include "patterns/PatternPartVolley.h"

namespace {

using namespace bosstest;

class PartGunTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        part = pool.Part(300, 0);
        PlacePart(part, 1.0f, 0.5f, 8.0f);
    }
    CEntity* Volley(int j) { return part->members[static_cast<size_t>(256 + j)]; }
    CEntity* Spray(int i) { return part->members[static_cast<size_t>(i)]; }
    CAnimatedEntity* part = nullptr;
};

TEST_F(PartGunTest, ChevronsLeaveTwentyFramesApartFromTheirSixPlaces) {
    ApplyPattern<CPatternPartVolley>(part);
    EXPECT_EQ(part->patternStarted, 1);
    // Counters are advanced before they are read: chevron k of the 44 bullets waits 20k.
    for (int j = 0; j < 44; ++j) EXPECT_EQ(Volley(j)->memberFrame, -20 * (j / 6) + 1) << j;
    for (int i = 0; i < 19; ++i) ApplyPattern<CPatternPartVolley>(part);
    // The second chevron (bullets 6 to 11) launches now.
    const struct {
        float dx, dz;
    } places[6] = {{-5.3f, -2.5f}, {-3.7f, -1.5f}, {-2.1f, -0.5f}, {2.1f, -0.5f}, {3.7f, -1.5f}, {5.3f, -2.5f}};
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        CEntity* b = Volley(6 + r);
        EXPECT_EQ(b->memberFrame, 0);
        EXPECT_EQ(b->alive, 1);
        EXPECT_NEAR(b->X(), 1.0f + places[r].dx, 1e-5f);
        EXPECT_NEAR(b->Y(), 0.5f + 1.75f, 1e-6f);
        EXPECT_NEAR(b->Z(), 8.0f + places[r].dz, 1e-6f);
        EXPECT_EQ(Volley(12 + r)->alive, 0);
    }
    // The eighth chevron holds two bullets (44 = 7 * 6 + 2); they launch in the 140th frame.
    for (int i = 0; i < 120; ++i) ApplyPattern<CPatternPartVolley>(part);
    EXPECT_EQ(Volley(42)->memberFrame, 0);
    EXPECT_EQ(Volley(43)->alive, 1);
    EXPECT_NEAR(Volley(43)->X(), 1.0f - 3.7f, 1e-5f);
}

TEST_F(PartGunTest, AChevronRisesAndSpreadsTheOuterBulletsFastest) {
    part->patternStarted = 1;
    for (int r = 0; r < 6; ++r) {
        Volley(r)->memberFrame = -1;
        SetPosition(Volley(r), 0.0f, 0.0f);
    }
    for (int i = 0; i < 50; ++i) ApplyPattern<CPatternPartVolley>(part);  // c = 0 .. 49
    const float perFrameX[6] = {-0.054f, -0.036f, -0.018f, 0.018f, 0.036f, 0.054f};
    const float perFrameZ[6] = {0.072f, 0.048f, 0.024f, 0.024f, 0.048f, 0.072f};
    const float launchX[6] = {-4.3f, -2.7f, -1.1f, 3.1f, 4.7f, 6.3f};
    const float launchZ[6] = {5.5f, 6.5f, 7.5f, 7.5f, 6.5f, 5.5f};
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_NEAR(Volley(r)->X(), launchX[r] + 49 * perFrameX[r], 1e-4f);
        EXPECT_NEAR(Volley(r)->Z(), launchZ[r] + 49 * perFrameZ[r], 1e-4f);
        EXPECT_NEAR(Volley(r)->Y(), 2.25f + 49 * 0.05f, 1e-4f);
    }
}

TEST_F(PartGunTest, ARelaunchedBulletKeepsItsOldVelocityFiveFramesThenAimsAtHalfSpeed) {
    part->patternStarted = 1;
    CEntity* b = Volley(0);
    b->alive = 1;
    b->memberFrame = 49;
    b->velocityX = 0.1f;
    b->velocityZ = 0.2f;
    SetPosition(b, 2.0f, 3.0f);
    for (int i = 0; i < 5; ++i) ApplyPattern<CPatternPartVolley>(part);  // c = 50 .. 54
    EXPECT_NEAR(b->X(), 2.5f, 1e-5f);
    EXPECT_NEAR(b->Z(), 4.0f, 1e-5f);
    SetAim(2.5f + 6.0f, 4.0f - 8.0f);
    ApplyPattern<CPatternPartVolley>(part);  // c = 55: aims from where it is
    EXPECT_FLOAT_EQ(b->velocityX, 0.3f);
    EXPECT_FLOAT_EQ(b->velocityZ, -0.4f);
    EXPECT_NEAR(b->X(), 2.8f, 1e-5f);
    EXPECT_NEAR(b->Z(), 3.6f, 1e-5f);
}

TEST_F(PartGunTest, AVolleyBulletOutsideItsBoxIsRetiredWithoutMoving) {
    part->patternStarted = 1;
    const struct {
        float x, z;
        int alive;
    } cases[] = {{21.9f, 0.0f, 1}, {22.0f, 0.0f, 0}, {0.0f, -19.9f, 1}, {0.0f, 20.0f, 0}, {-22.0f, 5.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
        CEntity* b = Volley(3);
        b->alive = 1;
        b->memberFrame = 60;
        b->velocityX = 0.0f;
        b->velocityZ = 0.0f;
        SetPosition(b, c.x, c.z);
        ApplyPattern<CPatternPartVolley>(part);
        EXPECT_EQ(b->alive, c.alive);
        EXPECT_FLOAT_EQ(b->X(), c.x);
    }
}

TEST_F(PartGunTest, APartWithoutVolleyBulletsFiresNoVolley) {
    CAnimatedEntity* small = pool.Part(256, 0);
    ApplyPattern<CPatternPartVolley>(small);
    for (CEntity* m : small->members) {
        EXPECT_EQ(m->memberFrame, 0);
        EXPECT_EQ(m->alive, 0);
    }
}

TEST_F(PartGunTest, SprayPairsLeaveEveryThreeFramesFromMirroredPointsWithAJitter) {
    CAnimatedEntity* gun = pool.Part(16, 0);
    PlacePart(gun, 1.0f, 0.5f, 8.0f);
    CRandomGenerator expected = SharedRandom();
    for (int i = 0; i < 24; ++i) ApplyPattern<CPatternPartSpray>(gun);
    // Launch point relative to the part and sideways speed before the jitter, by i % 8.
    const struct {
        float dx, dz, vx;
    } places[8] = {
        {4.1f, -7.75f, 0.15f},  {-4.1f, -7.75f, -0.15f},  {3.15f, -6.5f, 0.1f}, {-3.15f, -6.5f, -0.1f},
        {2.05f, -5.75f, 0.05f}, {-2.05f, -5.75f, -0.05f}, {0.95f, -5.0f, 0.0f}, {-0.95f, -5.0f, 0.0f},
    };
    // Pair p launches in the frame its counter reaches 0 (the 3p-th), even bullet first, one
    // draw each; then it sits still for four frames and flies.
    for (int i = 2; i < 16; ++i) {
        SCOPED_TRACE(i);
        CEntity* b = gun->members[static_cast<size_t>(i)];
        const auto& place = places[i % 8];
        const float jitter = static_cast<float>(expected.Rand() % 20 - 10) * 0.01f;
        const int c = 24 - 3 * (i / 2);
        const int moves = c > 4 ? c - 4 : 0;
        EXPECT_EQ(b->alive, 1);
        EXPECT_EQ(b->memberFrame, c);
        EXPECT_NEAR(b->velocityX, jitter + place.vx, 1e-6f);
        EXPECT_FLOAT_EQ(b->velocityZ, -0.25f);
        EXPECT_NEAR(b->X(), 1.0f + place.dx + static_cast<float>(moves) * (jitter + place.vx), 1e-5f);
        EXPECT_NEAR(b->Z(), 8.0f + place.dz - static_cast<float>(moves) * 0.25f, 1e-5f);
        EXPECT_NEAR(b->Y(), 2.5f, 1e-6f);
    }
    // The first pair's counters were past 0 before any launch test: it stays hidden.
    EXPECT_EQ(gun->members[0]->alive, 0);
    EXPECT_EQ(gun->members[1]->alive, 0);
    EXPECT_EQ(SharedRandom().State(), expected.State());
}

TEST_F(PartGunTest, ASprayBulletSitsStillFourFramesThenFliesUntilItLeavesItsBox) {
    part->patternStarted = 1;
    CEntity* b = Spray(4);
    b->memberFrame = -1;
    ApplyPattern<CPatternPartSpray>(part);  // c = 0: launched
    const float x0 = b->X(), z0 = b->Z();
    for (int i = 0; i < 4; ++i) ApplyPattern<CPatternPartSpray>(part);
    EXPECT_FLOAT_EQ(b->X(), x0);
    EXPECT_FLOAT_EQ(b->Z(), z0);
    ApplyPattern<CPatternPartSpray>(part);  // c = 5
    EXPECT_FLOAT_EQ(b->X(), x0 + b->velocityX);
    EXPECT_FLOAT_EQ(b->Z(), z0 - 0.25f);
    SetPosition(b, 0.0f, -16.0f);
    ApplyPattern<CPatternPartSpray>(part);
    EXPECT_EQ(b->alive, 0);
    EXPECT_FLOAT_EQ(b->Z(), -16.0f);
}

// Both guns test the same flag: clearing it re-arms whichever is applied first that frame.
TEST_F(PartGunTest, AClearedFlagRestartsOnlyTheGunAppliedFirst) {
    for (int i = 0; i < 30; ++i) {
        ApplyPattern<CPatternPartVolley>(part);
        ApplyPattern<CPatternPartSpray>(part);
    }
    // Both ran on the flag the volley set in the first frame: the spray never re-spaced.
    EXPECT_EQ(Spray(0)->memberFrame, 30);
    EXPECT_EQ(Volley(6)->memberFrame, 10);
    const int sprayBefore = Spray(20)->memberFrame;
    part->patternStarted = 0;
    ApplyPattern<CPatternPartVolley>(part);
    ApplyPattern<CPatternPartSpray>(part);
    EXPECT_EQ(Volley(6)->memberFrame, -19);
    EXPECT_EQ(Spray(20)->memberFrame, sprayBefore + 1);

    part->patternStarted = 0;
    const int volleyBefore = Volley(6)->memberFrame;
    ApplyPattern<CPatternPartSpray>(part);
    ApplyPattern<CPatternPartVolley>(part);
    EXPECT_EQ(Spray(20)->memberFrame, -3 * 10 + 1);
    EXPECT_EQ(Volley(6)->memberFrame, volleyBefore + 1);
}

}  // namespace
