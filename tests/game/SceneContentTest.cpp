// The scene setup on the real data: the player and its shots, the formations of the stage table, the
// final boss's parts, and the failure paths of missing files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "scene/GameContext.h"
#include "game/StageTable.h"
#include "game/StageTimeline.h"
#include "scene/AnimatedEntity.h"
#include "scene/EntityGroup.h"
#include "scene/EntityStore.h"
#include "support/FreshProcess.h"

namespace {

using gametest::DataWithout;
using gametest::HeadlessGame;

// What the title screen saw right after the load, before a game start reset anything.
struct AtTitle {
    size_t formations = 0;
    std::vector<int32_t> bossEscortHitPoints;
    int32_t frameCounter = 99;
    uint32_t sendScoreState = 0;
};

// The tests share one loaded game and are meant only to read it: running a frame or changing an
// entity in one test would alter what the others compare. Create() goes through the title screen
// and starts a game, so the tests see the state after that start, while `seen` holds the values
// from before it.
class SceneContentTest : public ::testing::Test {
protected:
    // One load serves the suite; it starts on a fresh process state.
    static void SetUpTestSuite() {
        // The formation list belongs to the process, not to the game object, so it has to be
        // emptied before the load or the counts below would include earlier entries.
        testsupport::ResetProcess();
        game = new HeadlessGame;
        seen = new AtTitle;
        // Set before Create(), because Create() is what runs the title screen. The lambda captures
        // nothing and writes through the static pointers, so both objects must exist by then.
        game->atTitle = [] {
            seen->formations = FormationList().size();
            // A load that stopped at the final boss leaves a list of exactly kFinalBossIndex
            // entries. Without this guard the index would run past its end; with it the hit points
            // stay empty and the size check in the escort test reports the failure.
            if (seen->formations > kFinalBossIndex) {
                for (CEntity* m : FormationList()[kFinalBossIndex]->Members()[0]->Members())
                    seen->bossEscortHitPoints.push_back(m->hitPoints);
            }
            seen->frameCounter = game->app->FrameCounter();
            seen->sendScoreState =
                static_cast<uint32_t>(game->app->GetWindow()->GetMenu()->GetItemState(kCommandSendScore));
        };
        // Kept rather than asserted here; the first test compares it with kOk.
        result = game->Create();
    }
    // The game goes first, since its title callback writes to `seen`.
    static void TearDownTestSuite() {
        delete game;
        delete seen;
        game = nullptr;
        seen = nullptr;
    }

    // at() throws on a list that is too short, so a failed load shows up as a failed test instead
    // of a read past the end.
    static CEntity* Formation(size_t i) { return FormationList().at(i); }

    static HeadlessGame* game;
    static AtTitle* seen;
    static gfx::Result result;
};

HeadlessGame* SceneContentTest::game = nullptr;
AtTitle* SceneContentTest::seen = nullptr;
// Starts as a failure, so a setup that never reached Create() cannot pass for a good load.
gfx::Result SceneContentTest::result = gfx::kFail;

TEST_F(SceneContentTest, TheLoadEndsInTheTitleScreenWithEverythingBuilt) {
    ASSERT_EQ(result, gfx::kOk);
    EXPECT_EQ(seen->formations, kStageFormationCount);
    EXPECT_EQ(seen->sendScoreState, wnd::MF_ENABLED);
    EXPECT_TRUE(game->boxes->shown.empty()) << game->boxes->shown.front().text;
    EXPECT_EQ(game->gamesStarted, 1);
    // One game has started but no frame has run, so the counter still stands at 0. This holds as
    // long as no other test of the suite runs a frame.
    EXPECT_EQ(game->app->FrameCounter(), 0);
    EXPECT_EQ(game->app->starField.size(), 20u);
    const EffectTextures& effects = SharedEffectTextures();
    EXPECT_TRUE(effects.miniBomb && effects.flash && effects.bomb);
    EXPECT_TRUE(game->app->textures.opening && game->app->textures.background && game->app->textures.loading &&
                game->app->textures.hp);
    for (const CShotEntity* e :
         {&game->app->bombNotice, &game->app->bombPiece1, &game->app->bombPiece2, &game->app->bombPiece3,
          &game->app->warningNotice, &game->app->clearNotice, &game->app->lifeCapsule, &game->app->gaugeCapsule})
        EXPECT_NE(e->child, nullptr) << "an embedded entity has no frames";
}

TEST_F(SceneContentTest, ThePlayerCarriesItsFourShotListsAndEffects) {
    CPlayer& p = game->Player();
    EXPECT_NE(p.child, nullptr);
    EXPECT_EQ(p.hitWidth, 0.0f);
    EXPECT_EQ(p.hitDepth, 0.0f);
    EXPECT_EQ(p.memberDepth, 20);
    EXPECT_EQ(p.hitEffects.size(), 1u);
    EXPECT_EQ(p.destroyEffects.size(), 5u);
    // One row for each shot list: how many shots it holds, the mode they share, and how many hit
    // effects each shot owns. The first row, for example, asks for 20 shots of mode 1 with 3 hit
    // effects apiece.
    struct List {
        const std::vector<CEntity*>* shots;
        size_t count;
        int32_t mode;
        size_t sparks;
    };
    const List lists[] = {
        {&p.members, 20, 1, 3}, {&p.twinShots, 18, 2, 2}, {&p.wideShots, 16, 3, 2}, {&p.bombMissiles, 200, 4, 0}};
    for (const List& list : lists) {
        ASSERT_EQ(list.shots->size(), list.count);
        for (const CEntity* shot : *list.shots) {
            EXPECT_EQ(shot->mode, list.mode);
            EXPECT_EQ(shot->hitEffects.size(), list.sparks);
            EXPECT_NE(shot->child, nullptr);
        }
    }
}

TEST_F(SceneContentTest, TheFormationsAreBuiltAsTabled) {
    ASSERT_EQ(FormationList().size(), kStageFormationCount);
    for (size_t i = 0; i < kStageFormationCount; ++i) {
        if (i == kFinalBossIndex) continue;  // it has its own test
        // Row i of the table describes formation i, so the list has to keep the table's order.
        const stage::FormationRow& row = stage::kTable[i].formation;
        CEntity* f = Formation(i);
        EXPECT_EQ(f->memberDepth, row.memberDepth) << "formation " << i;
        const std::vector<CEntity*> members = f->Members();
        ASSERT_EQ(members.size(), static_cast<size_t>(stage::MemberCount(row))) << "formation " << i;
        for (CEntity* m : members) {
            EXPECT_EQ(m->kind, EntityKind::Shootable) << "formation " << i;
            EXPECT_EQ(m->hitPoints, row.hitPoints) << "formation " << i;
            // maxHitPoints is a field of CFormation, and the cast is unchecked: it relies on the
            // direct members being built as that type. Both values must equal the row's, so a
            // member enters the started game at full hit points.
            EXPECT_EQ(static_cast<CFormation*>(m)->maxHitPoints, row.hitPoints) << "formation " << i;
            EXPECT_EQ(m->hitWidth, row.width) << "formation " << i;
            EXPECT_EQ(m->hitDepth, row.depth) << "formation " << i;
            EXPECT_EQ(m->destroyEffects.size(), row.explosions ? 1u : 0u) << "formation " << i;
            EXPECT_NE(m->child, nullptr) << "formation " << i << ": a member without frames";
        }
    }
}

// A member's own members as its recipe says, through every layer: count, kind, hit points,
// box, explosion, and the member's memberDepth and mode.
void ExpectBuiltAsRecipe(CEntity* member, const stage::ChildRecipe& recipe, const std::string& where) {
    EXPECT_EQ(member->memberDepth, recipe.memberDepth) << where;
    EXPECT_EQ(member->mode, ModeOf(recipe.mode)) << where;
    const std::vector<CEntity*> children = member->Members();
    // A failed ASSERT in this function ends only this call; the caller goes on with the next
    // member.
    ASSERT_EQ(children.size(), static_cast<size_t>(recipe.count)) << where;
    for (size_t k = 0; k < children.size(); ++k) {
        CEntity* child = children[k];
        const std::string at = where + "/" + std::to_string(k);
        EXPECT_EQ(child->kind, recipe.flag == 1 ? EntityKind::Shootable : EntityKind::Unshootable) << at;
        // A recipe with 0 hit points makes no demand on the child's value, so it is not compared.
        if (recipe.hitPoints != 0) {
            EXPECT_EQ(child->hitPoints, recipe.hitPoints) << at;
        }
        EXPECT_EQ(child->hitWidth, recipe.width) << at;
        EXPECT_EQ(child->hitDepth, recipe.depth) << at;
        EXPECT_EQ(child->destroyEffects.size(), recipe.explosions ? 1u : 0u) << at;
        // An inner recipe applies to each child in turn, so the counts multiply: 4 children with
        // an inner count of 5 mean 20 entities in the lower layer.
        if (recipe.inner != nullptr) {
            ExpectBuiltAsRecipe(child, *recipe.inner, at);
        } else {
            EXPECT_TRUE(child->Members().empty()) << at;
        }
    }
}

TEST_F(SceneContentTest, MembersCarryTheirOwnMembersAsTabled) {
    for (size_t f = 0; f < kStageFormationCount; ++f) {
        if (f == kFinalBossIndex) continue;
        const std::vector<CEntity*> members = Formation(f)->Members();
        // One slot per member, null where no range names it. If two ranges overlap, the later one
        // wins.
        std::vector<const stage::ChildRecipe*> recipeOf(members.size(), nullptr);
        for (const stage::ChildRange& range : stage::kTable[f].formation.children) {
            if (range.recipe == nullptr) continue;
            // A negative `last` means up to the final member: first 1 and last -1 on 6 members
            // covers 1 to 5. With no members at all, size() - 1 wraps to the largest size_t, and
            // the assertion below stops the test before the loop.
            const size_t last = range.last < 0 ? members.size() - 1 : static_cast<size_t>(range.last);
            ASSERT_LT(last, members.size()) << "formation " << f;
            for (size_t i = static_cast<size_t>(range.first); i <= last; ++i) recipeOf[i] = range.recipe;
        }
        for (size_t i = 0; i < members.size(); ++i) {
            const std::string where = std::to_string(f) + "/" + std::to_string(i);
            if (recipeOf[i] != nullptr) {
                ExpectBuiltAsRecipe(members[i], *recipeOf[i], where);
            } else {
                // A member no range names carries nothing (the wingmen of a leader, for one).
                EXPECT_TRUE(members[i]->Members().empty()) << where;
                EXPECT_EQ(members[i]->memberDepth, 0) << where;
            }
        }
    }
}

TEST_F(SceneContentTest, TheFinalBossHasItsFourPartsWithTheirBoxes) {
    const std::vector<CEntity*> parts = Formation(kFinalBossIndex)->Members();
    EXPECT_EQ(Formation(kFinalBossIndex)->memberDepth, 4);
    ASSERT_EQ(parts.size(), 4u);
    // Width and depth of each part, in the order of the formation's members; the arrays below use
    // the same order.
    const float boxes[4][2] = {{5, 2.4f}, {5, 4}, {15, 10}, {9, 7}};
    const EntityKind kinds[4] = {EntityKind::Animated, EntityKind::Animated, EntityKind::Animated,
                                 EntityKind::Shootable};
    const size_t explosions[4] = {7, 7, 7, 5};
    const size_t members[4] = {24, 24, 280, 0};
    const int32_t depths[4] = {24, 24, 40, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(parts[i]->hitWidth, boxes[i][0]) << i;
        EXPECT_EQ(parts[i]->hitDepth, boxes[i][1]) << i;
        EXPECT_EQ(parts[i]->kind, kinds[i]) << i;
        EXPECT_EQ(parts[i]->destroyEffects.size(), explosions[i]) << i;
        EXPECT_EQ(parts[i]->Members().size(), members[i]) << i;
        EXPECT_EQ(parts[i]->memberDepth, depths[i]) << i;
        if (i < 3) {
            // The checked cast gives null for a part of another type, and the assertion stops the
            // test before the pointer is used. The fourth part is Shootable and is left out of
            // this.
            auto* animated = dynamic_cast<CAnimatedEntity*>(parts[i]);
            ASSERT_NE(animated, nullptr) << i;
            EXPECT_EQ(animated->device, game->app->GetDevice());
            EXPECT_NE(animated->rootFrame, nullptr) << i;
            EXPECT_NE(animated->morphVertexBuffers[0], nullptr) << i << ": no key-mesh set";
        }
    }
    EXPECT_EQ(static_cast<CFormation*>(parts[3])->maxHitPoints, 50000);
    // Parts A and B: 12 arm segments (kind 0) then 12 escorts (kind 1), each with an explosion.
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<CEntity*> m = parts[i]->Members();
        for (size_t k = 0; k < m.size(); ++k) {
            EXPECT_EQ(m[k]->kind, k < 12 ? EntityKind::Unshootable : EntityKind::Shootable);
            EXPECT_EQ(m[k]->hitWidth, 2.0f);
            EXPECT_EQ(m[k]->destroyEffects.size(), 1u);
        }
    }
}

// The first list was copied on the title screen, the second is read after the game start. Of the
// 24 members of the first part, the 12 escorts drop from 130 to 0 between the two, while the 12
// arm segments stay at 130.
TEST_F(SceneContentTest, BossEscortsGet130AtLoadButNothingBackAtTheStageReset) {
    ASSERT_EQ(seen->bossEscortHitPoints.size(), 24u);
    for (int32_t hp : seen->bossEscortHitPoints) EXPECT_EQ(hp, 130);
    const std::vector<CEntity*> now = Formation(kFinalBossIndex)->Members()[0]->Members();
    for (size_t k = 12; k < now.size(); ++k) EXPECT_EQ(now[k]->hitPoints, 0) << k;
    for (size_t k = 0; k < 12; ++k) EXPECT_EQ(now[k]->hitPoints, 130) << k;  // kind 0 keeps its value
}

// Fresh games on a data directory with files left out.
using SceneContentFailureTest = testsupport::FreshProcessTest;

TEST_F(SceneContentFailureTest, AMissingShipOrShotFileCouldNotLoadRequiredMedia) {
    for (const char* file : {"mm.x", "AT010.x", "AT011.x", "hx003.x"}) {
        // Declared before the game, so it is destroyed after it and the data directory outlasts
        // the game that uses it.
        DataWithout data({file});
        HeadlessGame game;
        EXPECT_TRUE(gfx::Failed(game.Create())) << file;
        bool reported = false;
        // Other boxes may be shown as well; one whose text begins with this message is enough.
        for (const auto& box : game.boxes->shown)
            reported = reported || box.text.find("Could not load required media.") == 0;
        EXPECT_TRUE(reported) << file;
        EXPECT_EQ(game.titleIterations, 0) << file;
    }
}

TEST_F(SceneContentFailureTest, AMissingEnemyFileLeavesInvisibleMembers) {
    // The one formation made of E005.x only.
    size_t index = kStageFormationCount;
    for (size_t i = 0; i < kStageFormationCount; ++i) {
        const stage::MemberFile* files = stage::kTable[i].formation.files;
        // The std::string makes this a comparison of characters, not of pointers. A null second
        // entry means the formation uses just one file.
        if (files[0].file == std::string("E005.x") && files[1].file == nullptr) index = i;
    }
    ASSERT_LT(index, kStageFormationCount);
    DataWithout data({"E005.x"});
    HeadlessGame game;
    ASSERT_EQ(game.Create(), gfx::kOk);
    // Unlike a ship or shot file, an enemy file that cannot be found shows no message: the members
    // are still created in full number, with no frames, and the game starts.
    EXPECT_TRUE(game.boxes->shown.empty());
    ASSERT_EQ(FormationList().size(), kStageFormationCount);
    const std::vector<CEntity*> members = FormationList()[index]->Members();
    ASSERT_EQ(members.size(), static_cast<size_t>(stage::kTable[index].formation.files[0].count));
    for (CEntity* m : members) EXPECT_EQ(m->child, nullptr);
    EXPECT_EQ(game.gamesStarted, 1);
}

TEST_F(SceneContentFailureTest, AFailedBossPartStopsTheLoadWithoutTheTitleScreen) {
    DataWithout data({"ar118_02.x"});
    HeadlessGame game;
    // Create() still returns kOk here, so the stopped load shows only in the shorter list, the
    // error box and the title screen that never ran. The formations before the boss remain; the
    // boss and those after it are not in the list.
    ASSERT_EQ(game.Create(), gfx::kOk);
    EXPECT_EQ(FormationList().size(), kFinalBossIndex);
    EXPECT_EQ(game.titleIterations, 0);
    ASSERT_FALSE(game.boxes->shown.empty());
    EXPECT_EQ(game.boxes->shown.front().caption, "Error");
    // The shorter stage still plays: its cursors stop at the end of the list.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(game.Frame(), gfx::kOk);
    EXPECT_EQ(FormationList()[0]->running, 1);
}

}  // namespace
