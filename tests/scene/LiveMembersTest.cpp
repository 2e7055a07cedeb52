// The live-member index must answer exactly as walking the member lists does, whatever order
// alive flags and depths change in.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "scene/EntityGroup.h"
#include "scene/LiveMembers.h"

namespace {

// A formation of 70 members (more than one word of bits); every fifth has 3 members of its own.
class LiveMembersTest : public ::testing::Test {
protected:
    // Indices 0, 5 to 65 give 14 carriers with 42 inner members, each with a sprite. Indices 0, 7
    // to 63 give 10 outer members with one, so withEffects ends up with 52 lists.
    void SetUp() override {
        root.memberDepth = 1;
        for (int i = 0; i < 70; ++i) {
            auto member = std::make_unique<CEntityGroup>();
            if (i % 5 == 0) {
                // The walks go below a member only when its depth is above zero, so the depth has
                // to be set along with the list.
                member->memberDepth = 1;
                for (int k = 0; k < 3; ++k) {
                    inner.push_back(std::make_unique<CEntityGroup>());
                    member->members.push_back(inner.back().get());
                }
            }
            if (i % 7 == 0) member->destroyEffects.sprites.push_back(std::make_shared<CEffectSprite>());
            if (i % 5 == 0) {
                for (CEntity* m : member->members)
                    m->destroyEffects.sprites.push_back(std::make_shared<CEffectSprite>());
            }
            // Only lists that hold a sprite are noted, because the random test reads effects[0].
            // The addresses stay valid when the unique_ptr moves into owned, since the group
            // itself does not move.
            if (!member->destroyEffects.empty()) withEffects.push_back(&member->destroyEffects);
            for (CEntity* m : member->members) withEffects.push_back(&m->destroyEffects);
            root.members.push_back(member.get());
            owned.push_back(std::move(member));
        }
    }

    // Only the value 1 counts as alive. A member of depth 0 is not searched, even if its own list
    // holds living members.
    static bool AnyAliveByWalk(CEntity* group) {
        for (CEntity* m : group->Members())
            if (m->alive == 1 || (m->memberDepth > 0 && AnyAliveByWalk(m))) return true;
        return false;
    }

    void ExpectSameAsWalk() {
        // The index is asked for again on each check instead of being kept, so a list that has
        // grown since the last check is covered too.
        CLiveMembers* live = CLiveMembers::Of(&root);
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->AnyAlive(), AnyAliveByWalk(&root));
        std::vector<size_t> alive, aliveBelow, toDraw, treeToDraw;
        // Each Next call gives the first match at or after its argument, and a result not below
        // the member count ends the loop. Passing i + 1 steps past the match just found.
        for (size_t i = live->NextTreeToDraw(0); i < root.members.size(); i = live->NextTreeToDraw(i + 1))
            treeToDraw.push_back(i);
        for (size_t i = live->NextAlive(0); i < root.members.size(); i = live->NextAlive(i + 1)) alive.push_back(i);
        for (size_t i = live->NextAliveBelow(0); i < root.members.size(); i = live->NextAliveBelow(i + 1))
            aliveBelow.push_back(i);
        for (size_t i = live->NextToDraw(0); i < root.members.size(); i = live->NextToDraw(i + 1)) toDraw.push_back(i);
        std::vector<size_t> expectAlive, expectBelow, expectDraw, expectTree;
        for (size_t i = 0; i < root.members.size(); ++i) {
            CEntity* m = root.members[i];
            if (m->alive == 1) expectAlive.push_back(i);
            if (m->memberDepth != 0 && AnyAliveByWalk(m)) expectBelow.push_back(i);
            if (m->memberDepth != 0 && AnyToDrawByWalk(m)) expectTree.push_back(i);
            // This looks at the member's own flag and effects, while expectTree looks only at what
            // lies below it. A carrier can therefore be in one list and not in the other.
            if (m->alive == 1 || (!m->destroyEffects.empty() && m->destroyEffects.MayRun())) expectDraw.push_back(i);
        }
        EXPECT_EQ(alive, expectAlive);
        EXPECT_EQ(aliveBelow, expectBelow);
        EXPECT_EQ(toDraw, expectDraw);
        EXPECT_EQ(treeToDraw, expectTree);
    }

    // An entity below is alive or has destroy effects that may run.
    static bool AnyToDrawByWalk(CEntity* group) {
        for (CEntity* m : group->Members()) {
            if (m->alive == 1 || (!m->destroyEffects.empty() && m->destroyEffects.MayRun())) return true;
            if (m->memberDepth > 0 && AnyToDrawByWalk(m)) return true;
        }
        return false;
    }

    // The member lists hold plain pointers; owned and inner keep the groups alive.
    CEntityGroup root;
    std::vector<std::unique_ptr<CEntityGroup>> owned;
    std::vector<std::unique_ptr<CEntityGroup>> inner;
    std::vector<CEffectList*> withEffects;
};

TEST_F(LiveMembersTest, AnswersAsTheWalkWhileFlagsAndDepthsChange) {
    // The fixed seed repeats the same changes on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(7);
    ExpectSameAsWalk();
    for (int step = 0; step < 400; ++step) {
        const uint32_t pick = random() % 100;
        if (pick < 45) {
            owned[random() % owned.size()]->alive = static_cast<int32_t>(random() % 3);  // 2 is not alive
        } else if (pick < 75) {
            inner[random() % inner.size()]->alive = static_cast<int32_t>(random() % 2);
        } else if (pick < 95) {
            // An explosion started or finished, or found at rest by a drawing walk.
            CEffectList& effects = *withEffects[random() % withEffects.size()];
            // Half of these picks set the sprite's active flag. The others report rest, but only
            // when the sprite is inactive, as a drawing walk would find it.
            if (random() % 2 == 0)
                effects[0].active = static_cast<int32_t>(random() % 2);
            else if (effects[0].active == 0)
                effects.NoteAtRest();
        } else {
            // The factor 5 lands on carriers only: 0 to 13 become 0 to 65. Depth 0 hides the three
            // inner members from the walk, and their flags may change before depth 1 shows them
            // again.
            CEntityGroup& carrier = *owned[(random() % 14) * 5];
            carrier.memberDepth = carrier.memberDepth == 0 ? 1 : 0;
        }
        // A fatal failure in the helper returns only from the helper, so this macro is needed to
        // end the loop. Failed EXPECT checks let it go on.
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsWalk()) << "step " << step;
    }
}

TEST_F(LiveMembersTest, AMemberListThatGrowsIsIndexedAgain) {
    ExpectSameAsWalk();
    auto late = std::make_unique<CEntityGroup>();
    // The flag is set before the member joins, so no later change of flag can announce it. The
    // next check must find it at index 70 from the list alone.
    late->alive = 1;
    root.members.push_back(late.get());
    owned.push_back(std::move(late));
    ExpectSameAsWalk();
}

TEST_F(LiveMembersTest, AMemberInTwoIndexedGroupsLeavesTheSecondToTheWalk) {
    ASSERT_NE(CLiveMembers::Of(&root), nullptr);
    CEntityGroup other;
    other.members.push_back(owned[3].get());
    // Member 3 already belongs to the root's index, so the second group gets null and its caller
    // has to walk. The flag set next must still reach the root's index.
    EXPECT_EQ(CLiveMembers::Of(&other), nullptr);
    owned[3]->alive = 1;
    ExpectSameAsWalk();
}

// Copies share their prototype's sprites: the list that bound them first follows them, the
// other one can never tell that they rest, so its member stays in the drawing walk.
TEST_F(LiveMembersTest, ExplosionsSharedWithACopyKeepTheCopyInTheWalk) {
    // Index 7 is a multiple of 7 but not of 5, so this member has a sprite and no members of its
    // own.
    CEntityGroup& carrier = *owned[7];
    CEntityGroup copy(carrier);
    CEntityGroup group;
    group.memberDepth = 1;
    group.members = {&copy};
    // The order matters: asking for the root first lets the carrier's list bind the shared sprite
    // before the copy's does.
    ASSERT_NE(CLiveMembers::Of(&root), nullptr);
    CLiveMembers* live = CLiveMembers::Of(&group);
    ASSERT_NE(live, nullptr);
    carrier.destroyEffects.NoteAtRest();
    copy.destroyEffects.NoteAtRest();
    EXPECT_FALSE(carrier.destroyEffects.MayRun());
    EXPECT_TRUE(copy.destroyEffects.MayRun());
    // The copy is not alive, yet index 0 is still given because its effects may run.
    EXPECT_EQ(live->NextToDraw(0), 0u);
    ExpectSameAsWalk();
    // Waking the sprite must undo the rest noted above, and the root's index must follow.
    carrier.destroyEffects[0].active = 1;
    EXPECT_TRUE(carrier.destroyEffects.MayRun());
    ExpectSameAsWalk();
}

}  // namespace
