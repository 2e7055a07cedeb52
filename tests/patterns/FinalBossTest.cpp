// The final boss's formation step: the strength summed and published every frame, the shared
// wander velocity, the attack coordination and the destruction.

#include <gtest/gtest.h>

#include <cmath>

#include "BossFixture.h"
#include "patterns/PatternFinalBoss.h"
#include "patterns/PatternFinalBossPart.h"

namespace {

using namespace bosstest;

class FinalBossTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        Build();
    }
    // A fresh boss: the four members in place, the formation running.
    void Build() {
        group = pool.Make<CFormation>();
        left = pool.Part(24, 7);
        right = pool.Part(24, 7);
        centre = pool.Part(280, 7);
        dasher = pool.Make<CFormation>();
        dasher->kind = EntityKind::Shootable;
        dasher->hitPoints = 50000;
        AddSprites(dasher, 5);
        group->members = {left, right, centre, dasher};
        group->memberDepth = 4;
        group->running = 1;
        for (CEntity* m : group->members) m->running = 1;
        // Parts already in place, between their entry and their unfolding: no move, no gun.
        ReadyPart(left, 300, -10.0f, -0.2f, 6.0f);
        ReadyPart(right, 300, 10.0f, 0.0f, 8.0f);
        ReadyPart(centre, 100, 0.0f, 0.0f, 9.0f);
        MarkStarted(dasher, 100);
        SetPosition(dasher, 0.0f, 4.0f);
        group->patternStarted = 1;
        group->memberFrame = 1;
    }
    // Sets the members' hit points so that they add up to `strength`.
    void SetStrength(int strength) {
        left->hitPoints = 50000;
        right->hitPoints = 50000;
        centre->hitPoints = 50000;
        dasher->hitPoints = strength - 150000;
    }
    void Frame() { ApplyPattern<CPatternFinalBoss>(group); }

    CFormation* group = nullptr;
    CAnimatedEntity* left = nullptr;
    CAnimatedEntity* right = nullptr;
    CAnimatedEntity* centre = nullptr;
    CFormation* dasher = nullptr;
};

TEST_F(FinalBossTest, TheStartStepZeroesTheClockAndTheStrengthIsPublishedEveryFrame) {
    group->patternStarted = 0;
    group->memberFrame = 55;
    Frame();
    EXPECT_EQ(group->patternStarted, 1);
    EXPECT_EQ(group->memberFrame, 1);
    EXPECT_EQ(GameContext().bossStrength, 200000);
    left->hitPoints = 31000;
    dasher->hitPoints = -20;
    Frame();
    EXPECT_EQ(GameContext().bossStrength, 31000 + 50000 + 50000 - 20);
    EXPECT_EQ(group->memberFrame, 2);
}

TEST_F(FinalBossTest, MembersBeyondTheFourthAreNotCounted) {
    CFormation* extra = pool.Make<CFormation>();
    extra->hitPoints = 99999;
    group->members.push_back(extra);
    Frame();
    EXPECT_EQ(GameContext().bossStrength, 200000);
}

TEST_F(FinalBossTest, CoordinationStartsBelow175000AndDestructionBelow165000) {
    const struct {
        int strength;
        bool coordinated;
        bool destroyed;
    } cases[] = {
        {175000, false, false},
        {174999, true, false},
        {165000, true, false},
        {164999, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        Build();
        SetStrength(c.strength);
        Frame();
        EXPECT_EQ(GameContext().bossStrength, c.strength);
        // All guns idle: a coordinated part starts its attack countdown.
        EXPECT_EQ(left->swingTimer, c.coordinated ? 350 : 0);
        EXPECT_EQ(centre->phase, c.coordinated ? 2 : 0);
        EXPECT_EQ(dasher->groupFrame, c.coordinated ? -1 : 0);
        for (CEntity* m : group->members) EXPECT_EQ(m->alive, c.destroyed ? 0 : 1);
    }
}

TEST_F(FinalBossTest, DestructionStartsStaggeredBurstsAroundEachPartAndEveryMemberLeaves) {
    SetStrength(150000);
    left->destroyEffects[1].frame = 4;  // still playing: not started again, keeps its place
    left->destroyEffects[1].active = 1;
    CRandomGenerator expected = SharedRandom();
    Frame();

    const struct {
        CAnimatedEntity* part;
        float x, y, z;
        int spreadX, offsetX;
    } parts[] = {
        {left, -10.0f, -0.2f, 6.0f, 15, 5},
        {right, 10.0f, 0.0f, 8.0f, 15, 5},
        {centre, 0.0f, 0.0f, 9.0f, 25, 10},
    };
    for (const auto& p : parts) {
        for (int k = 0; k < 7; ++k) {
            SCOPED_TRACE(k);
            const CEffectSprite& s = p.part->destroyEffects[static_cast<size_t>(k)];
            if (p.part == left && k == 1) {
                EXPECT_EQ(s.frame, 4);
                continue;
            }
            const float dx = static_cast<float>(expected.Rand() % p.spreadX - p.offsetX);
            const float dz = static_cast<float>(expected.Rand() % 13 - 3);
            EXPECT_EQ(s.active, 1);
            EXPECT_EQ(s.frame, -10 * k);
            EXPECT_FLOAT_EQ(s.transform.m[3][0], p.x - dx);
            EXPECT_FLOAT_EQ(s.transform.m[3][1], p.y - 1.5f);
            EXPECT_FLOAT_EQ(s.transform.m[3][2], p.z - dz);
        }
        EXPECT_EQ(p.part->alive, 0);
        EXPECT_EQ(p.part->running, 0);
    }
    EXPECT_EQ(SharedRandom().State(), expected.State());
    // The dasher leaves play without bursts; its running flag is the tick's to clear.
    EXPECT_EQ(dasher->alive, 0);
    EXPECT_EQ(dasher->running, 1);
    EXPECT_EQ(dasher->destroyEffects[0].frame, -1);
    // The strength is published in the frame of the destruction, below the bonus threshold.
    EXPECT_EQ(GameContext().bossStrength, 150000);

    // A later frame starts no burst anew (none is idle) and still publishes the strength.
    left->hitPoints = 49000;
    Frame();
    EXPECT_EQ(SharedRandom().State(), expected.State());
    EXPECT_EQ(GameContext().bossStrength, 149000);
    EXPECT_EQ(left->destroyEffects[0].frame, 0);
}

TEST_F(FinalBossTest, AWanderFrameGivesEveryMemberTheSharedVelocityAndOverridesTheRam) {
    left->phase = 2;
    right->phase = 0;
    centre->phase = 1;
    dasher->phase = 3;
    group->memberFrame = 799;
    CRandomGenerator expected = SharedRandom();
    const float vx = static_cast<float>(expected.Rand() % 40 - 20) * 0.01f;
    const float vz = static_cast<float>(expected.Rand() % 20 - 10) * 0.01f;
    Frame();
    EXPECT_FLOAT_EQ(SharedWanderVelocity().x, vx);
    EXPECT_FLOAT_EQ(SharedWanderVelocity().z, vz);
    EXPECT_EQ(left->phase, 2);
    EXPECT_EQ(right->phase, 1);
    EXPECT_EQ(centre->phase, 1);
    EXPECT_EQ(dasher->phase, 1);
    EXPECT_FLOAT_EQ(dasher->velocityX, vx);
    EXPECT_FLOAT_EQ(dasher->velocityZ, vz);
    // The parts moved by it in their own wander step (all well inside their boxes).
    EXPECT_FLOAT_EQ(PartPosition(right).x, 10.0f + vx);
    EXPECT_FLOAT_EQ(PartPosition(right).z, 8.0f + vz);
    EXPECT_EQ(SharedRandom().State(), expected.State());
}

TEST_F(FinalBossTest, OnlyMultiplesOfAHundredFrom800AreWanderFrames) {
    const struct {
        int t;
        bool wander;
    } cases[] = {{700, false}, {799, false}, {800, true}, {850, false}, {1300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        Build();
        dasher->phase = 3;
        group->memberFrame = c.t - 1;
        const uint32_t before = SharedRandom().State();
        Frame();
        EXPECT_EQ(dasher->phase, c.wander ? 1 : 3);
        EXPECT_EQ(SharedRandom().State() != before, c.wander);
    }
}

TEST_F(FinalBossTest, PartsAreHeldInAttackWhileAGunIsBusyThenSweepAndWanderForGood) {
    SetStrength(170000);
    left->groupFrame = 5;  // a gun cycle under way (held: the left part is not yet firing)
    Frame();
    for (CAnimatedEntity* p : {left, right, centre}) {
        EXPECT_EQ(p->swingTimer, 350);
        EXPECT_EQ(p->phase, 2);
    }
    EXPECT_EQ(dasher->groupFrame, 350);
    EXPECT_EQ(dasher->phase, 2);

    left->groupFrame = 0;
    Frame();  // the parts' own step sees the attack: side parts near key 1, the centre near key 2
    EXPECT_EQ(left->swingTimer, 349);
    EXPECT_NEAR(left->morphWeights[0], 0.9978512f, 1e-5f);
    EXPECT_NEAR(centre->morphWeights[1], 1.0f - 0.0143195f, 1e-5f);
    EXPECT_EQ(dasher->groupFrame, 349);

    for (int i = 0; i < 168; ++i) Frame();
    EXPECT_EQ(dasher->groupFrame, 181);
    EXPECT_EQ(dasher->phase, 2);
    SetAim(3.0f, dasher->Z() - 4.0f);
    const float dx = 3.0f - dasher->X();
    Frame();  // 169 idle frames later the dasher rams at 1.0 a frame
    EXPECT_EQ(dasher->phase, 3);
    EXPECT_NEAR(dasher->velocityX, dx / std::sqrt(dx * dx + 16.0f), 1e-6f);
    EXPECT_NEAR(std::hypot(dasher->velocityX, dasher->velocityZ), 1.0f, 1e-6f);

    for (int i = 0; i < 179; ++i) Frame();
    EXPECT_EQ(right->swingTimer, 1);
    EXPECT_EQ(right->phase, 2);
    Frame();
    EXPECT_EQ(right->swingTimer, -1);
    EXPECT_EQ(right->phase, 1);
    // A busy gun no longer brings the attack back.
    left->groupFrame = 5;
    Frame();
    EXPECT_EQ(right->swingTimer, -1);
    EXPECT_EQ(centre->phase, 1);
    EXPECT_EQ(dasher->groupFrame, 350);
}

}  // namespace
