// A whole fight against the final boss, frame by frame from its entry: the parts arrive and
// unfold, all guns fire, damage brings on the attack and the ram, and more damage blows the
// boss apart in the first frame below the threshold.

#include <gtest/gtest.h>

#include "BossFixture.h"
#include "patterns/PatternFinalBoss.h"

namespace {

using namespace bosstest;

TEST_F(BossTest, AFinalBossFightFromEntryToDestruction) {
    CFormation* group = pool.Make<CFormation>();
    CAnimatedEntity* left = pool.Part(24, 7);
    CAnimatedEntity* right = pool.Part(24, 7);
    CAnimatedEntity* centre = pool.Part(280, 7);
    CFormation* dasher = pool.Make<CFormation>();
    dasher->hitPoints = 50000;
    AddSprites(dasher, 5);
    group->members = {left, right, centre, dasher};
    group->memberDepth = 4;
    SetAim(0.0f, -10.0f);

    auto anyAlive = [](CAnimatedEntity* part, size_t from, size_t to) {
        for (size_t i = from; i < to && i < part->members.size(); ++i)
            if (part->members[i]->alive == 1) return true;
        return false;
    };
    bool barrage = false, spray = false, volley = false, attack = false, rammed = false, swept = false;
    int destroyedAt = -1;
    for (int frame = 1; frame <= 3000 && destroyedAt < 0; ++frame) {
        // Damage: down to 174000 at frame 1000, below 165000 at frame 2600.
        if (frame == 1000) centre->hitPoints = 24000;
        if (frame == 2600) left->hitPoints = 40999;
        ApplyPattern<CPatternFinalBoss>(group);
        const int sum = left->hitPoints + right->hitPoints + centre->hitPoints + dasher->hitPoints;
        ASSERT_EQ(GameContext().bossStrength, sum) << frame;

        if (frame == 680) {
            EXPECT_NEAR(PartPosition(left).x, -9.88f, 1e-3f);
            EXPECT_NEAR(PartPosition(centre).z, 6.0f, 1e-3f);
            EXPECT_NEAR(dasher->Z(), 1.0f, 1e-3f);
        }
        barrage = barrage || anyAlive(left, 12, 24) || anyAlive(right, 12, 24);
        spray = spray || anyAlive(centre, 0, 256);
        volley = volley || anyAlive(centre, 256, 280);
        if (frame < 1000) {
            EXPECT_NE(left->phase, 2) << frame;
        } else {
            attack = attack || (left->phase == 2 && centre->phase == 2);
            rammed = rammed || dasher->phase == 3;
            swept = swept || left->swingTimer == -1;
        }
        if (left->alive == 0) destroyedAt = frame;
    }
    EXPECT_TRUE(barrage);
    EXPECT_TRUE(spray);
    EXPECT_TRUE(volley);
    EXPECT_TRUE(attack);
    EXPECT_TRUE(rammed);
    EXPECT_TRUE(swept);
    ASSERT_EQ(destroyedAt, 2600);
    EXPECT_EQ(GameContext().bossStrength, 164999);
    for (CEntity* m : group->members) EXPECT_EQ(m->alive, 0);
    for (CAnimatedEntity* p : {left, right, centre}) {
        EXPECT_EQ(p->destroyEffects[0].active, 1);
        EXPECT_EQ(p->destroyEffects[6].frame, -60);
    }
    // Nothing the parts hold stays in play, even though the side parts place their segments
    // again in the frames after: the formation can stop running.
    for (int frame = 0; frame < 3; ++frame) {
        for (CAnimatedEntity* p : {left, right, centre}) EXPECT_FALSE(anyAlive(p, 0, p->members.size())) << frame;
        ApplyPattern<CPatternFinalBoss>(group);
    }
}

}  // namespace
