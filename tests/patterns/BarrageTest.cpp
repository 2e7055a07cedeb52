// The side part's barrage: twelve bullets spread on a flattened ring carried with the part,
// hold, then fly as a parallel stream along the line from the part to the player.

#include <gtest/gtest.h>

#include <cmath>

#include "BossFixture.h"
#include "patterns/ShotBarrage.h"

namespace {

using namespace bosstest;

constexpr float kStep = 0.5233333f;

class BarrageTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        part = pool.Part(24, 0);
        for (size_t i = 0; i < 24; ++i) AddSprites(part->members[i], 1);
        PlacePart(part, 2.0f, 0.0f, 6.0f);
        SetPosition(part, -7.0f, -7.0f);  // the transform is not where the part is
        part->groupFrame = 400;
        part->velocityX = 0.1f;
        part->velocityZ = -0.05f;
        SetAim(2.0f, -10.0f);
    }
    // One frame of the gun cycle: the part counts its groupFrame down.
    void Frame() {
        ApplyPattern<CShotBarrage>(part);
        part->groupFrame -= 1;
    }
    CEntity* Bullet(int k) { return part->members[static_cast<size_t>(12 + k)]; }
    CAnimatedEntity* part = nullptr;
};

TEST_F(BarrageTest, ArmingPlacesTheTwelveBulletsAboveThePartAndResetsTheirExplosions) {
    for (int k = 0; k < 12; ++k) {
        Bullet(k)->destroyEffects[0].frame = 7;
        Bullet(k)->destroyEffects[0].active = 1;
    }
    part->members[3]->alive = 1;
    Frame();
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        CEntity* b = Bullet(k);
        const float a = static_cast<float>(k) * kStep;
        EXPECT_EQ(b->alive, 1);
        EXPECT_EQ(b->memberFrame, 1);
        EXPECT_FLOAT_EQ(b->orbitAngle, a);
        EXPECT_NEAR(b->X(), 2.0f + 0.1f + 0.25f * std::cos(a), 1e-6f);
        EXPECT_NEAR(b->Z(), 7.5f - 0.05f + 0.125f * std::sin(a), 1e-6f);
        EXPECT_FLOAT_EQ(b->orbitRadius, 0.245f);
        EXPECT_EQ(b->destroyEffects[0].frame, -1);
        EXPECT_EQ(b->destroyEffects[0].active, 0);
    }
    // The segments (members 0 to 11) are not the gun's.
    EXPECT_EQ(part->members[3]->alive, 1);
    EXPECT_EQ(part->members[3]->memberFrame, 0);
    EXPECT_EQ(part->patternStarted, 1);
    EXPECT_EQ(part->groupFrame, 399);
}

TEST_F(BarrageTest, SpreadsFortyFramesHoldsFortyThenFliesAtThePlayerAsAParallelStream) {
    for (int i = 0; i < 40; ++i) Frame();
    // Spiral radii 0.25 down to 0.055 add up to 6.1; the z axis is halved.
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const float a = static_cast<float>(k) * kStep;
        EXPECT_NEAR(Bullet(k)->X(), 2.0f + 40 * 0.1f + 6.1f * std::cos(a), 2e-4f);
        EXPECT_NEAR(Bullet(k)->Z(), 7.5f - 40 * 0.05f + 3.05f * std::sin(a), 2e-4f);
    }
    part->orbitAngle = 0.75f;
    std::vector<float> x40, z40;
    for (int k = 0; k < 12; ++k) {
        x40.push_back(Bullet(k)->X());
        z40.push_back(Bullet(k)->Z());
    }
    for (int i = 0; i < 40; ++i) Frame();  // t = 40 .. 79: carried with the part
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(Bullet(k)->X(), x40[static_cast<size_t>(k)] + 4.0f, 1e-4f);
        EXPECT_NEAR(Bullet(k)->Z(), z40[static_cast<size_t>(k)] - 2.0f, 1e-4f);
        EXPECT_EQ(Bullet(k)->orbitAngle, 0.75f);
        EXPECT_NEAR(Bullet(k)->transform.m[0][0], std::cos(-0.75f), 1e-6f);
    }
    // t = 80: all aim along the line from the part's centre (2, 6) to the player (5, 2).
    SetAim(5.0f, 2.0f);
    Frame();
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(Bullet(k)->velocityX, 0.6f);
        EXPECT_FLOAT_EQ(Bullet(k)->velocityZ, -0.8f);
    }
    // Later frames keep that aim although the player moves.
    SetAim(-15.0f, 9.0f);
    const float x = Bullet(0)->X();
    Frame();
    EXPECT_FLOAT_EQ(Bullet(0)->X(), x + 0.6f);
    EXPECT_FLOAT_EQ(Bullet(0)->velocityX, 0.6f);
}

TEST_F(BarrageTest, AShortCycleOnlyMovesBulletsStillInFlight) {
    part->patternStarted = 1;
    part->groupFrame = 200;  // t = 200 .. 399, the init step not re-run
    CEntity* flying = Bullet(0);
    CEntity* hidden = Bullet(1);
    flying->alive = 1;
    flying->velocityX = 0.5f;
    flying->velocityZ = -1.0f;
    SetPosition(flying, 1.0f, 3.0f);
    hidden->alive = 0;
    hidden->velocityX = 0.0f;
    hidden->velocityZ = 0.0f;
    SetPosition(hidden, 4.0f, 4.0f);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FLOAT_EQ(flying->X(), 2.5f);
    EXPECT_FLOAT_EQ(flying->Z(), 0.0f);
    EXPECT_EQ(flying->alive, 1);
    EXPECT_EQ(hidden->alive, 0);
    EXPECT_FLOAT_EQ(hidden->X(), 4.0f);
    EXPECT_FLOAT_EQ(hidden->velocityX, 0.0f);
}

TEST_F(BarrageTest, ABulletIsRetiredOnlyBelowZMinus15) {
    part->patternStarted = 1;
    part->groupFrame = 100;
    const struct {
        float z;
        int alive;
    } cases[] = {{-13.9f, 1}, {-14.0f, 1}, {-14.1f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        CEntity* b = Bullet(5);
        b->alive = 1;
        b->velocityX = 0.0f;
        b->velocityZ = -1.0f;
        SetPosition(b, 0.0f, c.z);
        ApplyPattern<CShotBarrage>(part);
        EXPECT_EQ(b->alive, c.alive);
    }
}

}  // namespace
