// The scene setup on the real data: the player and its shots, the 32 formations as tabled, the
// final boss's parts, and the failure paths of missing files.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GameHarness.h"
#include "scene/GameContext.h"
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

class SceneContentTest : public ::testing::Test {
protected:
    // One load serves the suite; it starts on a fresh process state.
    static void SetUpTestSuite() {
        testsupport::ResetProcess();
        game = new HeadlessGame;
        seen = new AtTitle;
        game->atTitle = [] {
            seen->formations = FormationList().size();
            if (seen->formations > kFinalBossIndex) {
                for (CEntity* m : FormationList()[kFinalBossIndex]->Members()[0]->Members())
                    seen->bossEscortHitPoints.push_back(m->hitPoints);
            }
            seen->frameCounter = game->app->FrameCounter();
            seen->sendScoreState = static_cast<uint32_t>(game->app->GetWindow()->GetMenu()->GetItemState(kCommandSendScore));
        };
        result = game->Create();
    }
    static void TearDownTestSuite() {
        delete game;
        delete seen;
        game = nullptr;
        seen = nullptr;
    }

    static CEntity* Formation(size_t i) { return FormationList().at(i); }

    static HeadlessGame* game;
    static AtTitle* seen;
    static gfx::Result result;
};

HeadlessGame* SceneContentTest::game = nullptr;
AtTitle* SceneContentTest::seen = nullptr;
gfx::Result SceneContentTest::result = gfx::kFail;

TEST_F(SceneContentTest, TheLoadEndsInTheTitleScreenWithEverythingBuilt) {
    ASSERT_EQ(result, gfx::kOk);
    EXPECT_EQ(seen->formations, kStageFormationCount);
    EXPECT_EQ(seen->sendScoreState, wnd::MF_ENABLED);
    EXPECT_TRUE(game->boxes->shown.empty()) << game->boxes->shown.front().text;
    EXPECT_EQ(game->gamesStarted, 1);
    EXPECT_EQ(game->app->FrameCounter(), 0);
    EXPECT_EQ(game->app->starField.size(), 20u);
    const EffectTextures& effects = SharedEffectTextures();
    EXPECT_TRUE(effects.miniBomb && effects.flash && effects.bomb);
    EXPECT_TRUE(game->app->textures.opening && game->app->textures.background && game->app->textures.loading &&
                game->app->textures.hp);
    for (const CShotEntity* e : {&game->app->bombNotice, &game->app->bombPiece1, &game->app->bombPiece2,
                                 &game->app->bombPiece3, &game->app->warningNotice, &game->app->clearNotice,
                                 &game->app->lifeCapsule, &game->app->gaugeCapsule})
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
    struct List {
        const std::vector<CEntity*>* shots;
        size_t count;
        int32_t mode;
        size_t sparks;
    };
    const List lists[] = {{&p.members, 20, 1, 3}, {&p.twinShots, 18, 2, 2}, {&p.wideShots, 16, 3, 2},
                          {&p.bombMissiles, 200, 4, 0}};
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
    struct Row {
        size_t members;
        int32_t hitPoints;
        float width, depth;
        int32_t memberDepth;
        size_t explosions;
    };
    // Index 30, the final boss, has its own test.
    const Row rows[] = {
        {6, 50, 2, 2, 6, 1},       {6, 50, 2, 2, 6, 1},      {6, 50, 2, 2, 6, 1},      {8, 120, 2, 2, 8, 1},
        {2, 100, 2, 2, 2, 1},      {2, 100, 2, 2, 2, 1},     {3, 220, 2, 2, 3, 1},     {3, 220, 2, 2, 3, 1},
        {3, 220, 2, 2, 3, 1},      {100, 30000, 2, 2, 100, 0}, {5, 160, 2, 2, 5, 1},   {12, 30, 2, 2, 12, 1},
        {12, 30, 2, 2, 12, 1},     {12, 30, 2, 2, 12, 1},    {12, 60, 2, 2, 12, 1},    {4, 180, 2, 2, 4, 1},
        {12, 60, 2, 2, 12, 1},     {18, 120, 2, 2, 16, 1},   {100, 30000, 2, 2, 100, 0}, {2, 90, 2, 2, 2, 1},
        {36, 80, 1.5f, 1.5f, 36, 1}, {6, 140, 2, 2, 6, 1},   {12, 60, 2, 2, 12, 1},    {12, 30, 2, 2, 12, 1},
        {12, 30, 2, 2, 12, 1},     {6, 60, 2, 2, 6, 1},      {6, 60, 2, 2, 6, 1},      {6, 60, 2, 2, 6, 1},
        {14, 80, 2, 2, 14, 1},     {1, 15000, 7.5f, 7.5f, 1, 1}, {},                   {52, 30000, 2, 2, 52, 0},
    };
    ASSERT_EQ(FormationList().size(), kStageFormationCount);
    for (size_t i = 0; i < kStageFormationCount; ++i) {
        if (i == kFinalBossIndex) continue;
        const Row& row = rows[i];
        CEntity* f = Formation(i);
        EXPECT_EQ(f->memberDepth, row.memberDepth) << "formation " << i;
        const std::vector<CEntity*> members = f->Members();
        ASSERT_EQ(members.size(), row.members) << "formation " << i;
        for (CEntity* m : members) {
            EXPECT_EQ(m->kind, 1) << "formation " << i;
            EXPECT_EQ(m->hitPoints, row.hitPoints) << "formation " << i;
            EXPECT_EQ(static_cast<CFormation*>(m)->maxHitPoints, row.hitPoints) << "formation " << i;
            EXPECT_EQ(m->hitWidth, row.width) << "formation " << i;
            EXPECT_EQ(m->hitDepth, row.depth) << "formation " << i;
            EXPECT_EQ(m->destroyEffects.size(), row.explosions) << "formation " << i;
            EXPECT_NE(m->child, nullptr) << "formation " << i << ": a member without frames";
        }
    }
}

TEST_F(SceneContentTest, MembersCarryTheirOwnMembersAsTabled) {
    struct Children {
        size_t formation;
        size_t first, last;
        size_t count;
        float width, depth;
        int32_t memberDepth, mode;
    };
    const Children table[] = {
        {3, 0, 7, 7, 2, 2, 7, 4},      {4, 0, 1, 24, 1, 1, 24, 4},   {5, 0, 1, 24, 1, 1, 24, 4},
        {6, 0, 0, 7, 1, 1, 7, 4},      {7, 0, 0, 7, 1, 1, 7, 4},     {8, 0, 0, 7, 1, 1, 7, 4},
        {10, 0, 4, 10, 1, 1, 10, 3},   {15, 0, 3, 4, 1.5f, 1.5f, 4, 900}, {17, 0, 6, 1, 1.5f, 1, 1, 0},
        {17, 7, 8, 1, 1.5f, 1, 1, 0},  {17, 9, 17, 7, 4, 2, 7, 0},   {19, 0, 1, 24, 1, 1, 24, 4},
        {22, 0, 11, 2, 1, 1, 2, 5},    {29, 0, 0, 24, 2, 2, 24, 0},
    };
    for (const Children& c : table) {
        const std::vector<CEntity*> members = Formation(c.formation)->Members();
        for (size_t i = c.first; i <= c.last; ++i) {
            CEntity* m = members.at(i);
            EXPECT_EQ(m->memberDepth, c.memberDepth) << c.formation << "/" << i;
            EXPECT_EQ(m->mode, c.mode) << c.formation << "/" << i;
            const std::vector<CEntity*> children = m->Members();
            ASSERT_EQ(children.size(), c.count) << c.formation << "/" << i;
            for (CEntity* child : children) {
                EXPECT_EQ(child->hitWidth, c.width) << c.formation << "/" << i;
                EXPECT_EQ(child->hitDepth, c.depth) << c.formation << "/" << i;
            }
        }
    }
    // Formation 6's wingmen carry nothing; its leader's bullets are plain kind 0 bodies.
    const std::vector<CEntity*> six = Formation(6)->Members();
    EXPECT_TRUE(six[1]->Members().empty());
    EXPECT_TRUE(six[2]->Members().empty());
    EXPECT_EQ(six[1]->memberDepth, 0);
    for (CEntity* bullet : six[0]->Members()) EXPECT_EQ(bullet->kind, 0);

    // Formation 15's pods: 20 hit points, an explosion each, and bullets of their own in mode 302.
    for (CEntity* carrier : Formation(15)->Members()) {
        for (CEntity* pod : carrier->Members()) {
            EXPECT_EQ(pod->kind, 1);
            EXPECT_EQ(pod->hitPoints, 20);
            EXPECT_EQ(pod->destroyEffects.size(), 1u);
            EXPECT_EQ(pod->memberDepth, 7);
            EXPECT_EQ(pod->mode, 302);
            EXPECT_EQ(pod->Members().size(), 7u);
        }
    }
    // The spinning boss's 24 escorts: 160 hit points, ten bullets each in mode 4.
    for (CEntity* escort : Formation(29)->Members()[0]->Members()) {
        EXPECT_EQ(escort->hitPoints, 160);
        EXPECT_EQ(escort->destroyEffects.size(), 1u);
        EXPECT_EQ(escort->mode, 4);
        EXPECT_EQ(escort->memberDepth, 10);
        EXPECT_EQ(escort->Members().size(), 10u);
    }
}

TEST_F(SceneContentTest, TheFinalBossHasItsFourPartsWithTheirBoxes) {
    const std::vector<CEntity*> parts = Formation(kFinalBossIndex)->Members();
    EXPECT_EQ(Formation(kFinalBossIndex)->memberDepth, 4);
    ASSERT_EQ(parts.size(), 4u);
    const float boxes[4][2] = {{5, 2.4f}, {5, 4}, {15, 10}, {9, 7}};
    const int32_t kinds[4] = {2, 2, 2, 1};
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
            EXPECT_EQ(m[k]->kind, k < 12 ? 0 : 1);
            EXPECT_EQ(m[k]->hitWidth, 2.0f);
            EXPECT_EQ(m[k]->destroyEffects.size(), 1u);
        }
    }
}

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
        DataWithout data({file});
        HeadlessGame game;
        EXPECT_TRUE(gfx::Failed(game.Create())) << file;
        bool reported = false;
        for (const auto& box : game.boxes->shown) reported = reported || box.text.find("Could not load required media.") == 0;
        EXPECT_TRUE(reported) << file;
        EXPECT_EQ(game.titleIterations, 0) << file;
    }
}

TEST_F(SceneContentFailureTest, AMissingEnemyFileLeavesInvisibleMembers) {
    DataWithout data({"E005.x"});
    HeadlessGame game;
    ASSERT_EQ(game.Create(), gfx::kOk);
    EXPECT_TRUE(game.boxes->shown.empty());
    ASSERT_EQ(FormationList().size(), kStageFormationCount);
    const std::vector<CEntity*> members = FormationList()[20]->Members();
    ASSERT_EQ(members.size(), 36u);
    for (CEntity* m : members) EXPECT_EQ(m->child, nullptr);
    EXPECT_EQ(game.gamesStarted, 1);
}

TEST_F(SceneContentFailureTest, AFailedBossPartStopsTheLoadWithoutTheTitleScreen) {
    DataWithout data({"ar118_02.x"});
    HeadlessGame game;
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
