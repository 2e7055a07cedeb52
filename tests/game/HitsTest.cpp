/*
 * Tests how a stage settles collisions between the player's shots, the player and the members of
 * formations. The fixture builds a ship with four shot lists and an empty formation; a test adds
 * members, launches shots and runs a hit pass, then reads back hit points, alive flags, score and
 * effect sprites. One ResolveHits call stands for one frame of one formation, while
 * ResolveStageHits takes its formations from the shared FormationList. Score, random state and
 * that list live outside the fixture, so tests set or clear them around the passes they measure.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/support/PlayerTestSupport.h"
#include "scene/GameContext.h"
#include "game/StageTimeline.h"
#include "scene/AnimatedEntity.h"
#include "scene/EntityGroup.h"
#include "scene/EntityStore.h"
#include "scene/Random.h"
#include "support/FreshProcess.h"

namespace {

using playertest::At;

// A stage whose player is a ship with in-memory shots, and a formation built in memory, on a
// fresh process state (score 0).
class HitsTest : public testsupport::FreshProcessTest {
protected:
    // Each list gets three shots, so Launch takes indexes 0 to 2. Modes 1 to 4 pair every list
    // with its own shot class; a test that wants list and class to disagree overwrites mode after
    // launching.
    HitsTest() {
        stage.player = std::make_unique<CPlayer>();
        // The stage owns the player. This raw pointer is a shortcut that stays valid as long as
        // stage.player is not replaced.
        ship = stage.player.get();
        for (auto* list : {&ship->members, &ship->twinShots, &ship->wideShots, &ship->bombMissiles}) {
            for (int i = 0; i < 3; ++i) list->push_back(Make<CShotEntity>());
        }
        for (CEntity* shot : ship->members) shot->mode = 1;
        for (CEntity* shot : ship->twinShots) shot->mode = 2;
        for (CEntity* shot : ship->wideShots) shot->mode = 3;
        for (CEntity* shot : ship->bombMissiles) shot->mode = 4;
        ship->alive = 1;
        ship->running = 1;
        ship->playerHitPoints = 500;
        ship->X() = 50.0f;  // far from every target unless a test moves it
    }

    // Keeps the entity in `owned` and hands out a raw pointer, because the ship's lists and the
    // formations hold plain pointers. Growth of the vector moves only the unique_ptrs, so pointers
    // given out earlier stay valid.
    template <class T>
    T* Make() {
        owned.push_back(std::make_unique<T>());
        return static_cast<T*>(owned.back().get());
    }

    // Gives `e` a hit box `width` across x and `depth` across z.
    static void SetBox(CEntity* e, float width, float depth) {
        e->hitWidth = width;
        e->hitDepth = depth;
    }

    // A member of `group` at (x, z) with a box, alive.
    CEntity* AddMember(CEntityGroup* group, EntityKind kind, float x, float z, float width = 2, float depth = 2) {
        // Every member is built as a CFormation, so it can be given members of its own. The tests
        // with a carrier rely on this when they cast the returned CEntity back down.
        auto* member = Make<CFormation>();
        member->kind = kind;
        member->alive = 1;
        member->running = 1;
        member->hitPoints = 100;
        SetBox(member, width, depth);
        member->X() = x;
        member->Z() = z;
        group->members.push_back(member);
        // Kept equal to the number of members, since a group whose memberDepth is 0 is not walked
        // even if its vector holds entries. Code that pushes a member by hand must set this too.
        group->memberDepth = static_cast<int32_t>(group->members.size());
        return member;
    }

    // Puts a shot of the list in play at (x, z) with its hit matrix.
    CEntity* Launch(std::vector<CEntity*>& list, size_t index, float x, float z) {
        // The same shot can be launched again after it was spent. Mode and hit effects are left as
        // they were, so anything a test changed on them carries over.
        CEntity* shot = list[index];
        shot->alive = 1;
        shot->X() = x;
        shot->Z() = z;
        // Points at the shot's own transform, so there is no second matrix to keep in step with
        // it.
        shot->hitMatrix = &shot->transform;
        return shot;
    }

    // Members are destroyed in reverse order, so the stage and the formation go before the
    // entities they point to, and the device outlives the entities whose sprites were made with
    // it.
    gfx::RecordingDevice device;
    std::vector<std::unique_ptr<CEntity>> owned;
    CStageTimeline stage;
    CPlayer* ship = nullptr;
    CFormation formation;
};

TEST_F(HitsTest, BoxTestsAreStrictAtEveryEdge) {
    // Target at (2, -3) with a 2 x 4 box: x in (1, 3), z in (-5, -1), edges excluded.
    struct Case {
        float x, z;
        bool hit;
    };
    const Case cases[] = {
        {2.0f, -3.0f, true},     {1.0f, -3.0f, false},   {3.0f, -3.0f, false},
        {2.0f, -5.0f, false},    {2.0f, -1.0f, false},   {1.001f, -4.99f, true},
        {2.999f, -1.001f, true}, {0.999f, -3.0f, false}, {2.0f, -0.999f, false},
    };
    // The target joins no formation: ShotHits and PlayerHits are asked directly, without a pass
    // that would spend the shot.
    auto* target = Make<CTargetEntity>();
    target->X() = 2.0f;
    target->Z() = -3.0f;
    SetBox(target, 2.0f, 4.0f);
    target->alive = 1;
    target->hitPoints = 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.z);
        CEntity* shot = Launch(ship->members, 0, c.x, c.z);
        shot->transform.m[3][1] = 99.0f;  // height plays no part
        EXPECT_EQ(stage.ShotHits(shot, target), c.hit);
        // The player collides as a point: the same strict box.
        ship->X() = c.x;
        ship->Z() = c.z;
        EXPECT_EQ(stage.PlayerHits(target), c.hit);
    }
}

TEST_F(HitsTest, PlayerBoxesOverlapStrictly) {
    auto* target = Make<CTargetEntity>();
    SetBox(target, 2.0f, 2.0f);
    SetBox(ship, 2.0f, 2.0f);
    // The half widths add up: 1 + 1 = 2, so centres 2.0 apart only touch and do not hit, while
    // 1.99 apart overlap. Each distance is tried along x and then along z, with the other axis at
    // 0.
    const std::pair<float, bool> cases[] = {{2.0f, false}, {1.99f, true}, {-2.0f, false}, {-1.99f, true}};
    for (auto [x, hit] : cases) {
        ship->X() = x;
        ship->Z() = 0.0f;
        EXPECT_EQ(stage.PlayerHits(target), hit) << "x " << x;
        ship->X() = 0.0f;
        ship->Z() = x;
        EXPECT_EQ(stage.PlayerHits(target), hit) << "z " << x;
    }
}

TEST_F(HitsTest, DamageAndScoreFollowTheShotListAndClass) {
    struct Case {
        int list;
        int32_t mode;
        int32_t damage;
        int32_t score;
    };
    // Modes 1 to 4 cost 10, 5, 2 and 10 hit points, and modes 0 and 7 cost none. Lists 0 to 3
    // score 10, 5, 2 and 10. A mode 3 shot in list 0 thus leaves 98 hit points and scores 10.
    const Case cases[] = {
        {0, 1, 10, 10}, {1, 2, 5, 5},  {2, 3, 2, 2},
        {3, 4, 10, 10}, {0, 3, 2, 10},  // the class decides the damage, the list the score
        {3, 0, 0, 10},  {1, 7, 0, 5},
    };
    CEntity* enemy = AddMember(&formation, EntityKind::Shootable, 0.0f, 0.0f);
    std::vector<CEntity*>* lists[] = {&ship->members, &ship->twinShots, &ship->wideShots, &ship->bombMissiles};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " mode " << c.mode);
        // One enemy and one score serve all cases, so both are reset to keep a case from
        // inheriting the last one's result.
        enemy->hitPoints = 100;
        GameContext().score = 0;
        CEntity* shot = Launch(*lists[c.list], 1, 0.5f, 0.5f);
        shot->mode = c.mode;
        stage.ResolveHits(&formation);
        EXPECT_EQ(enemy->hitPoints, 100 - c.damage);
        EXPECT_EQ(GameContext().score, c.score);
        // The shot is spent even when its class does no damage.
        EXPECT_EQ(shot->alive, 0);
        EXPECT_EQ(enemy->alive, 1);
    }
}

TEST_F(HitsTest, ATargetIsDestroyedOnlyBelowZero) {
    CEntity* enemy = AddMember(&formation, EntityKind::Shootable, 0.0f, 0.0f);
    enemy->hitPoints = 10;
    playertest::AddSprites(&device, enemy->destroyEffects, 2);
    CEntity* shot = Launch(ship->members, 0, 0.5f, -0.25f);
    playertest::AddSprites(&device, shot->hitEffects, 3);
    stage.ResolveHits(&formation);
    // Exactly 0 still counts as alive: 10 - 10 = 0 here, and only the next hit, down to -10,
    // removes the enemy.
    EXPECT_EQ(enemy->hitPoints, 0);
    EXPECT_EQ(enemy->alive, 1);
    // Sparks start at the shot, lifted and shifted by (0.25, 1.5, 0.25).
    for (auto& spark : shot->hitEffects) {
        EXPECT_EQ(spark->active, 1);
        EXPECT_EQ(spark->frame, 0);
        // Worked from the shot at (0.5, 0, -0.25): 0.5 - 0.25 = 0.25, 0 - 1.5 = -1.5 and -0.25 -
        // 0.25 = -0.5.
        EXPECT_FLOAT_EQ(spark->transform.m[3][0], 0.25f);
        EXPECT_FLOAT_EQ(spark->transform.m[3][1], -1.5f);
        EXPECT_FLOAT_EQ(spark->transform.m[3][2], -0.5f);
    }
    EXPECT_EQ(enemy->destroyEffects[0].active, 0);

    // The first shot is spent, so a second one delivers the fatal hit. With the score back at 0,
    // the 10 checked below shows that destroying the enemy adds nothing beyond the hit itself.
    Launch(ship->members, 1, 0.5f, -0.25f);
    GameContext().score = 0;
    stage.ResolveHits(&formation);
    EXPECT_EQ(enemy->hitPoints, -10);
    EXPECT_EQ(enemy->alive, 0);
    EXPECT_EQ(enemy->running, 0);
    EXPECT_EQ(GameContext().score, 10);
    for (auto& blast : enemy->destroyEffects) {
        EXPECT_EQ(blast->active, 1);
        // Numerically this is the shot's place less 1.5 on both axes: 0.5 - 1.5 = -1 and -0.25 -
        // 1.5 = -1.75.
        EXPECT_FLOAT_EQ(blast->transform.m[3][0], -1.0f);
        EXPECT_FLOAT_EQ(blast->transform.m[3][2], -1.75f);
    }
}

TEST_F(HitsTest, AnimatedPartsLoseHitPointsButAreNeverRemovedAndShowNoSparksOnceBelowZero) {
    CEntity* part = AddMember(&formation, EntityKind::Animated, 0.0f, 0.0f);
    part->hitPoints = 15;
    playertest::AddSprites(&device, part->destroyEffects, 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // A different shot in each round, so the spark flag read in the second round cannot be
        // left over from the first.
        CEntity* shot = Launch(ship->members, static_cast<size_t>(i), 0.0f, 0.0f);
        playertest::AddSprites(&device, shot->hitEffects, 1);
        stage.ResolveHits(&formation);
        EXPECT_EQ(shot->alive, 0);
        EXPECT_EQ(shot->hitEffects[0].active, i == 0 ? 1 : 0);  // 15 -> 5 sparks, 5 -> -5 does not
    }
    // At -5 a Shootable member would be gone; an Animated one stays alive, plays no destroy effect
    // and still scores for both hits.
    EXPECT_EQ(part->hitPoints, -5);
    EXPECT_EQ(part->alive, 1);
    EXPECT_EQ(part->destroyEffects[0].active, 0);
    EXPECT_EQ(GameContext().score, 20);
}

TEST_F(HitsTest, OnlyShootableAliveMembersAndAliveShotsTakePart) {
    CEntity* bullet = AddMember(&formation, EntityKind::Unshootable, 0.0f, 0.0f);
    CEntity* dead = AddMember(&formation, EntityKind::Shootable, 5.0f, 0.0f);
    // The launched shot lies exactly on this member, so the alive flag is all that keeps the shot
    // from being spent.
    dead->alive = 0;
    CEntity* atBullet = Launch(ship->members, 0, 0.0f, 0.0f);
    CEntity* atDead = Launch(ship->members, 1, 5.0f, 0.0f);
    CEntity* idle = ship->twinShots[0];
    idle->X() = 5.0f;
    idle->hitMatrix = &idle->transform;
    stage.ResolveHits(&formation);
    EXPECT_EQ(atBullet->alive, 1);
    EXPECT_EQ(atDead->alive, 1);
    EXPECT_EQ(bullet->hitPoints, 100);
    EXPECT_EQ(dead->hitPoints, 100);
    EXPECT_EQ(GameContext().score, 0);
}

// Shots spread over the whole field and boxes of every size, two formations in the stage's
// list: each shot hits the first member (formation by formation, in list order) whose box holds
// it, and each member takes its shots in list order, as a walk of every shot would.
TEST_F(HitsTest, EveryShotInsideABoxHitsTheFirstMemberHoldingItInListOrder) {
    std::vector<CEntity*> shots;
    // Numbers the twelve shots across all lists. Since 5 and 12 share no factor, (n * 5) % 12
    // takes each value from 0 to 11 once, giving twelve different x from -19 to 17.3 in an order
    // unlike the list order.
    int n = 0;
    for (auto* list : {&ship->members, &ship->twinShots, &ship->wideShots, &ship->bombMissiles})
        for (size_t i = 0; i < list->size(); ++i, ++n)
            shots.push_back(Launch(*list, i, -19.0f + 3.3f * static_cast<float>((n * 5) % 12), (n % 3) * 1.0f));
    CFormation second;
    struct Box {
        CFormation* group;
        float x, width;
    };
    // Box 0 spans x -19.5 to -16.5 and takes only the shot at -19. Box 1 spans -20 to 20 and takes
    // the other eleven, so the later boxes get none although several contain shots. Members end at
    // 990, 929 and three times 1000, with a score of 81.
    const Box boxes[] = {{&formation, -18.0f, 3.0f},
                         {&formation, 0.0f, 40.0f},
                         {&second, -12.0f, 8.0f},
                         {&second, 14.0f, 12.0f},
                         {&formation, 7.0f, 0.5f}};
    std::vector<CEntity*> members;
    for (const Box& box : boxes) {
        members.push_back(AddMember(box.group, EntityKind::Shootable, box.x, 1.0f, box.width, 10.0f));
        members.back()->hitPoints = 1000;
    }
    // The expected outcome, by walking every shot for every member in the order of the pass.
    std::vector<int> expectedPoints(members.size(), 1000);
    std::vector<bool> taken(shots.size(), false);
    int expectedScore = 0;
    for (CFormation* group : {&formation, &second})
        for (size_t m = 0; m < members.size(); ++m) {
            // The boxes of the two formations are interleaved in the table, so each group picks
            // out its own. Their order within a group matches the member order, because AddMember
            // appends.
            if (boxes[m].group != group) continue;
            for (size_t k = 0; k < shots.size(); ++k) {
                const float x = shots[k]->X();
                // Only x is compared: the shots lie at z 0 to 2, well inside every box's range of
                // -4 to 6. The bounds are strict, like those of the real test.
                if (taken[k] || !(boxes[m].x - boxes[m].width / 2 < x && x < boxes[m].x + boxes[m].width / 2)) continue;
                taken[k] = true;
                // Three shots per list make k / 3 the list number. One table serves for damage and
                // score because the shots keep the modes given by the constructor, where both
                // amounts agree.
                expectedPoints[m] -= std::array<int, 4>{10, 5, 2, 10}[k / 3];
                expectedScore += std::array<int, 4>{10, 5, 2, 10}[k / 3];
            }
        }
    FormationList().assign({&formation, &second});
    stage.ResolveStageHits();
    for (size_t m = 0; m < members.size(); ++m) EXPECT_EQ(members[m]->hitPoints, expectedPoints[m]) << m;
    for (size_t k = 0; k < shots.size(); ++k) EXPECT_EQ(shots[k]->alive, taken[k] ? 0 : 1) << k;
    EXPECT_EQ(GameContext().score, expectedScore);
    // Guards against a layout in which nothing is hit, where the comparisons above would pass
    // without proving anything.
    EXPECT_NE(expectedScore, 0);
    // The shared list holds the address of `second`, a local, so it must be emptied before the
    // test returns.
    FormationList().clear();
}

TEST_F(HitsTest, ContactCostsTenAFrameAndRemovesOnlyBullets) {
    CEntity* enemy = AddMember(&formation, EntityKind::Shootable, 0.0f, 0.0f);
    CEntity* bullet = AddMember(&formation, EntityKind::Unshootable, 10.0f, 0.0f);
    playertest::AddSprites(&device, ship->hitEffects, 1);
    ship->X() = 0.5f;
    stage.ResolveHits(&formation);
    // A second pass over the same overlap costs another 10: 500 - 20 = 480. The enemy survives
    // contact and keeps hurting the ship each frame.
    stage.ResolveHits(&formation);
    EXPECT_EQ(ship->playerHitPoints, 480);
    EXPECT_EQ(enemy->alive, 1);
    EXPECT_EQ(ship->hitEffects[0].active, 1);
    EXPECT_FLOAT_EQ(ship->hitEffects[0].transform.m[3][0], -1.0f);

    ship->X() = 10.0f;
    stage.ResolveHits(&formation);
    EXPECT_EQ(ship->playerHitPoints, 470);
    EXPECT_EQ(bullet->alive, 0);
    // The bullet was removed by the first touch, so standing on the same spot costs nothing more.
    stage.ResolveHits(&formation);
    EXPECT_EQ(ship->playerHitPoints, 470);
}

TEST_F(HitsTest, TheFiftyFirstContactFrameDestroysTheShipWithStaggeredExplosions) {
    AddMember(&formation, EntityKind::Shootable, 0.0f, 0.0f);
    ship->X() = 0.25f;
    ship->Z() = -0.5f;
    playertest::AddSprites(&device, ship->destroyEffects, 4);
    ship->destroyEffects[2].frame = 3;  // still playing: not restarted, but counted
    // Fifty frames at 10 each bring 500 down to exactly 0, which the ship survives, as an enemy
    // does.
    for (int frame = 1; frame <= 50; ++frame) stage.ResolveHits(&formation);
    EXPECT_EQ(ship->playerHitPoints, 0);
    EXPECT_EQ(ship->alive, 1);

    // Seeded only now, so the sequence starts with the destroying frame. The local generator with
    // the same seed replays the draws that frame should make.
    SharedRandom().Seed(99);
    CRandomGenerator expected;
    expected.Seed(99);
    stage.ResolveHits(&formation);
    EXPECT_EQ(ship->playerHitPoints, -10);
    EXPECT_EQ(ship->alive, 0);
    EXPECT_EQ(ship->running, 0);
    // Sprite k starts at frame -10 * k. Sprite 2 keeps its 3, yet sprite 3 still gets -30 and not
    // -20, because the skipped sprite holds its place in the stagger.
    const int32_t wantFrames[] = {0, -10, 3, -30};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const CEffectSprite& sprite = ship->destroyEffects[static_cast<size_t>(k)];
        EXPECT_EQ(sprite.frame, wantFrames[k]);
        // The sprite still playing must use up no random numbers, or the expected draws for sprite
        // 3 would be out of step.
        if (k == 2) continue;
        // The x offset is drawn before the z offset, and separate statements fix that order. A
        // draw with remainder 4 gives 3, which places the sprite at x 0.25 - 3 = -2.75.
        const int32_t dx = expected.Rand() % 5 - 1;
        const int32_t dz = expected.Rand() % 5 - 1;
        EXPECT_EQ(sprite.active, 1);
        EXPECT_FLOAT_EQ(sprite.transform.m[3][0], 0.25f - static_cast<float>(dx));
        EXPECT_FLOAT_EQ(sprite.transform.m[3][1], 0.0f);
        EXPECT_FLOAT_EQ(sprite.transform.m[3][2], -0.5f - static_cast<float>(dz));
    }
    // Equal states show that the pass made exactly the six draws replayed here, two for each of
    // three sprites.
    EXPECT_EQ(SharedRandom().State(), expected.State());
}

TEST_F(HitsTest, MembersOfGoneMembersAreStillWalked) {
    CEntity* carrier = AddMember(&formation, EntityKind::Shootable, 30.0f, 30.0f);
    carrier->alive = 0;
    // The cast is valid because AddMember creates every member as a CFormation.
    auto* carrierGroup = static_cast<CFormation*>(carrier);
    CEntity* bullet = AddMember(carrierGroup, EntityKind::Unshootable, 0.0f, 0.0f);
    ship->X() = 0.0f;
    stage.ResolveHits(&formation);
    EXPECT_EQ(bullet->alive, 0);
    EXPECT_EQ(ship->playerHitPoints, 490);

    // A member that declares no members of its own is not walked.
    bullet->alive = 1;
    // The bullet is still in the carrier's vector; memberDepth alone decides whether the walk goes
    // down into it.
    carrier->memberDepth = 0;
    stage.ResolveHits(&formation);
    EXPECT_EQ(bullet->alive, 1);
    EXPECT_EQ(ship->playerHitPoints, 490);
}

TEST_F(HitsTest, AnyMemberAliveLooksIntoMembersThatDeclareMembers) {
    CEntity* carrier = AddMember(&formation, EntityKind::Shootable, 0.0f, 0.0f);
    CEntity* inner = AddMember(static_cast<CFormation*>(carrier), EntityKind::Unshootable, 0.0f, 0.0f);
    EXPECT_TRUE(CStageTimeline::AnyMemberAlive(&formation));
    // With the carrier gone, only the live inner member can make the answer true. Setting
    // memberDepth to 0 then hides it, and restoring the depth with the inner member dead shows
    // that a declared but dead member does not count.
    carrier->alive = 0;
    EXPECT_TRUE(CStageTimeline::AnyMemberAlive(&formation));
    carrier->memberDepth = 0;
    EXPECT_FALSE(CStageTimeline::AnyMemberAlive(&formation));
    carrier->memberDepth = 1;
    inner->alive = 0;
    EXPECT_FALSE(CStageTimeline::AnyMemberAlive(&formation));
}

}  // namespace

namespace {

// An animated part is hit where its world matrix places it, not where its transform says.
TEST_F(HitsTest, AnimatedPartsAreHitAtTheirWorldPosition) {
    // Made by hand because AddMember creates a CFormation, so the push and the memberDepth update
    // it would do are repeated below.
    auto* part = Make<CAnimatedEntity>();
    part->kind = EntityKind::Animated;
    part->alive = 1;
    part->hitPoints = 100;
    SetBox(part, 2, 2);
    part->MoveBy(6.0f, 0.0f, 4.0f);  // world at (6, 4); transform stays at the origin
    formation.members.push_back(part);
    formation.memberDepth = 1;

    CEntity* atOrigin = Launch(ship->members, 0, 0.0f, 0.0f);
    stage.ResolveHits(&formation);
    EXPECT_EQ(atOrigin->alive, 1);
    EXPECT_EQ(part->hitPoints, 100);

    // The shot at the origin is still in play during this pass, so the drop from 100 to 90 also
    // shows that it keeps missing.
    CEntity* atWorld = Launch(ship->members, 1, 6.0f, 4.0f);
    stage.ResolveHits(&formation);
    EXPECT_EQ(atWorld->alive, 0);
    EXPECT_EQ(part->hitPoints, 90);
}

}  // namespace
