// The scene setup: every texture, mesh and model of the stage, the player with its shots and
// effects, and the formations of the stage table in their entry order; it ends with the title
// screen.

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameApp.h"
#include "scene/GameContext.h"
#include "game/SceneQuads.h"
#include "game/StageTable.h"
#include "game/StageTimeline.h"
#include "platform/graphics/MathUtil.h"
#include "platform/graphics/TextureLoader.h"
#include "scene/AnimatedEntity.h"
#include "scene/EntityGroup.h"
#include "scene/EntityStore.h"
#include "scene/Player.h"
#include "scene/SceneMesh.h"
#include "text/DataFile.h"

namespace {

// For example, "hp.bmp" becomes ".\data\hp.bmp". Textures go through FoundPath to be located
// first; models are passed on under this name.
std::string DataName(const char* name) { return std::string(".\\data\\") + name; }

void AddExplosions(gfx::Device* device, CEntity* entity, int32_t count) {
    static constexpr Quad kExplosion = ExplosionQuad();
    entity->destroyEffects.Create(device, kExplosion.data(), count);
}

// Every member of a formation-made group is itself a group (Populate with flag 1 makes
// formations); members made with flag 0 never receive children.
void ApplyChildRecipe(gfx::Device* device, CEntity* member, const stage::ChildRecipe& recipe) {
    // The cast is unchecked. A recipe may therefore have an inner recipe only if its own flag is
    // 1, as its children are cast here in turn.
    auto* group = static_cast<CEntityGroup*>(member);
    group->Populate(device, DataName(recipe.file).c_str(), recipe.count, recipe.flag);
    // Zero means that the recipe has no hit points of its own and the members keep what they had.
    // The setters follow Populate because they work on members that already exist.
    if (recipe.hitPoints != 0) group->SetMemberHitPoints(recipe.hitPoints);
    group->SetMemberHitBox(recipe.width, recipe.depth);
    group->memberDepth = recipe.memberDepth;
    group->mode = ModeOf(recipe.mode);
    for (CEntity* child : group->members) {
        if (recipe.explosions) AddExplosions(device, child, 1);
        // Each child gets its own set: a recipe of 4 with an inner recipe of 3 gives 4 children
        // with 3 members each, 12 in all.
        if (recipe.inner) ApplyChildRecipe(device, child, *recipe.inner);
    }
}

// Populate with each of the row's files, in order.
void PopulateFromRow(gfx::Device* device, CEntityGroup* group, const stage::FormationRow& row) {
    for (const stage::MemberFile& file : row.files) {
        // An unused slot in the row has a null file and is skipped. Flag 1 makes the members
        // formations, which ApplyChildRecipe needs in order to give them children.
        if (file.file != nullptr) group->Populate(device, DataName(file.file).c_str(), file.count, 1);
    }
}

CFormation* BuildFormation(gfx::Device* device, const stage::FormationRow& row) {
    // Ownership passes to the process-wide store; the formation list and all later code hold plain
    // pointers and must not delete them.
    CFormation* formation = KeepForProcess(std::make_unique<CFormation>());
    PopulateFromRow(device, formation, row);
    formation->SetMemberHitPoints(row.hitPoints);
    formation->SetMemberHitBox(row.width, row.depth);
    formation->memberDepth = row.memberDepth;
    if (row.explosions) {
        for (CEntity* member : formation->members) AddExplosions(device, member, 1);
    }
    const auto count = static_cast<int32_t>(formation->members.size());
    for (const stage::ChildRange& range : row.children) {
        if (range.recipe == nullptr) continue;
        // A negative last means up to the final member, and a larger one is clamped. With 10
        // members, last -1 and last 20 both give 9. With no members last becomes -1 and the loop
        // does nothing.
        const int32_t last = range.last < 0 ? count - 1 : std::min(range.last, count - 1);
        for (int32_t i = range.first; i <= last; ++i) ApplyChildRecipe(device, formation->members[i], *range.recipe);
    }
    return formation;
}

std::string FoundPath(const char* name) {
    char path[kPathBufferSize];
    FindDataFile(path, DataName(name).c_str());
    return path;
}

}  // namespace

gfx::Result CGameApp::LoadContent() {
    // A repeated load (after a failed device) starts the stage again from nothing.
    FormationList().clear();
    PrototypeList().clear();
    stage->device = device.get();

    // Must come before ShowLoadingScreen, which draws textures.loading.
    LoadTextures();

    static constexpr Quad kStar = StarQuad();
    starField.sprites.clear();
    starField.Create(device.get(), kStar.data(), 20);
    starField.SeedStarField();

    ShowLoadingScreen();
    // ShowLoadingScreen switches to the picture states, so the play camera is set after it.
    SetPlayCamera();

    static constexpr Quad kBar = BarQuad();
    lifeBar.Create(device.get(), kBar.data());
    // The bars are stacked 0.5 apart in z (5.2, 4.7, 4.2). WriteBar makes a bar 0.4 deep, which
    // leaves a gap of 0.1.
    gfx::MatrixTranslation(&lifeBar.transform, -11, 10, 5.2f);
    gaugeBar.Create(device.get(), kBar.data());
    gfx::MatrixTranslation(&gaugeBar.transform, -11, 10, 4.7f);
    bossBar.Create(device.get(), kBar.data());
    gfx::MatrixTranslation(&bossBar.transform, -11, 10, 4.2f);

    LoadEmbeddedEntities();

    gfx::Result r = LoadPlayer();
    // A ship or shot model that fails to load is the one failure this method reports to its
    // caller.
    if (gfx::Failed(r)) return r;

    // A boss part that cannot be created ends the load without the title screen.
    if (!BuildFormations()) return gfx::kOk;

    RunTitleScreen();
    return gfx::kOk;
}

void CGameApp::LoadTextures() {
    gfx::Device* d = device.get();
    EffectTextures& effects = SharedEffectTextures();
    // The three effect textures: one level, A8R3G3B2.
    const gfx::TextureLoadOptions effectOptions = KeyedTextureOptions(1, gfx::Format::A8R3G3B2);
    gfx::CreateTextureFromFileEx(d, FoundPath("minibomb.bmp"), effectOptions, &effects.miniBomb);
    gfx::CreateTextureFromFileEx(d, FoundPath("bomb.bmp"), effectOptions, &effects.bomb);
    // A copy, so that the forced size of 512 by 512 applies to the flash alone.
    gfx::TextureLoadOptions flashOptions = effectOptions;
    flashOptions.width = 512;
    flashOptions.height = 512;
    gfx::CreateTextureFromFileEx(d, FoundPath("flash.bmp"), flashOptions, &effects.flash);

    // One level: the mip filter is never used.
    const gfx::TextureLoadOptions openingOptions = KeyedTextureOptions(1, gfx::Format::A1R5G5B5);
    gfx::CreateTextureFromFileEx(d, FoundPath("opening.bmp"), openingOptions, &textures.opening);

    gfx::CreateTextureFromFile(d, FoundPath("BG001.bmp"), &textures.background);
    gfx::CreateTextureFromFile(d, FoundPath("loading.bmp"), &textures.loading);
    gfx::CreateTextureFromFile(d, FoundPath("hp.bmp"), &textures.hp);
}

gfx::Result CGameApp::LoadEmbeddedEntities() {
    struct Embedded {
        CShotEntity* entity;
        const char* file;
    };
    const Embedded embedded[] = {
        {&bombNotice, "m.x"},       {&bombPiece1, "mind.x"},    {&bombPiece2, "mind1.x"},    {&bombPiece3, "mind2.x"},
        {&warningNotice, "warm.x"}, {&lifeCapsule, "cap001.x"}, {&gaugeCapsule, "cap002.x"}, {&clearNotice, "clear.x"},
    };
    for (const Embedded& e : embedded) {
        // The old frames go before the new ones are created, since a repeated load meets entities
        // that are already filled. The class name in the call selects CSceneFrame's own version
        // even if a derived class overrides it.
        e.entity->CSceneFrame::Destroy();
        e.entity->Create(device.get(), DataName(e.file).c_str());
        e.entity->CSceneFrame::RestoreVolatile(device.get());
        // BombAnimation keeps its running time here and expects to start from 0; a leftover value
        // would begin the animation part of the way through.
        if (e.entity == &bombPiece1) bombPiece1.curveT = 0;
    }
    return gfx::kOk;
}

gfx::Result CGameApp::LoadPlayer() {
    gfx::Device* d = device.get();
    // On a repeated load this destroys the previous player, so no pointer to it may be kept across
    // a load.
    stage->player = std::make_unique<CPlayer>();
    CPlayer* player = stage->player.get();
    if (gfx::Failed(player->Create(d, DataName("mm.x").c_str()))) return kErrMediaNotFound;
    // 500 is full life: the life bar reaches its whole length there, and the life capsule stops
    // there.
    player->playerHitPoints = 500;
    player->velocityX = 0;
    player->velocityZ = 0;

    static constexpr Quad kLargeSpark = LargeSparkQuad();
    static constexpr Quad kExplosion = ExplosionQuad();
    static constexpr Quad kSmallSpark = SmallSparkQuad();
    player->hitEffects.Create(d, kLargeSpark.data(), 1);
    player->destroyEffects.Create(d, kExplosion.data(), 5);

    struct ShotList {
        const char* file;
        int32_t count;
    };
    // The count selects the list; the missiles' own files are fixed.
    const ShotList lists[] = {{"AT010.x", 20}, {"AT011.x", 18}, {"AT011.x", 16}, {"hx001.x", 200}};
    // A changed count here needs the matching change where the player's Populate picks the list.
    // The first failure ends the load, with the later lists unfilled.
    for (const ShotList& list : lists) {
        if (gfx::Failed(player->Populate(d, DataName(list.file).c_str(), list.count, 0))) return kErrMediaNotFound;
    }
    for (CEntity* shot : player->members) {
        // The mode tells the shot lists apart: 1 for main, 2 for twin, 3 for wide. The missiles
        // get neither a mode nor hit effects here.
        shot->mode = 1;
        shot->hitEffects.Create(d, kSmallSpark.data(), 3);
    }
    for (CEntity* shot : player->twinShots) {
        shot->mode = 2;
        shot->hitEffects.Create(d, kSmallSpark.data(), 2);
    }
    for (CEntity* shot : player->wideShots) {
        shot->mode = 3;
        shot->hitEffects.Create(d, kSmallSpark.data(), 2);
    }
    // Set only after everything has loaded; Tick does not steer or fire for a player that is not
    // alive.
    player->alive = 1;
    player->memberDepth = 20;
    return gfx::kOk;
}

// Pushes one formation per table entry, in table order, so an index into the list equals the index
// into stage::kTable. LoadContent must have cleared the list first. On failure the formations
// before the boss stay in the list.
bool CGameApp::BuildFormations() {
    for (const stage::Entry& entry : stage::kTable) {
        if (entry.role == stage::Role::FinalBoss) {
            CFormation* boss = KeepForProcess(std::make_unique<CFormation>());
            if (!BuildFinalBoss(boss)) return false;
            // Listed only once complete; a boss that failed halfway never reaches the frame code
            // through the list.
            FormationList().push_back(boss);
            continue;
        }
        FormationList().push_back(BuildFormation(device.get(), entry.formation));
    }
    return true;
}

// Fills the boss with members in a fixed order that the code below relies on: 0 and 1 are the side
// parts, 2 the centre and 3 the one from the table's row.
bool CGameApp::BuildFinalBoss(CFormation* boss) {
    gfx::Device* d = device.get();
    struct BossPartFiles {
        const char* model;
        const char* morphPrefix;
        bool centre;
    };
    const BossPartFiles parts[] = {
        {"ar118_01.x", "E118_", false},
        {"ar118_02.x", "E119_", false},
        {"ar118_03.x", "E200_", true},
    };
    for (const BossPartFiles& files : parts) {
        std::unique_ptr<CAnimatedEntity> slot;
        const bool created =
            CreateAnimatedEntity(DataName(files.model).c_str(), &slot, kAnimatedModelFvf, d, MessageBoxes());
        // The store takes the part over, so the plain pointer stays valid after slot goes out of
        // scope. An empty slot counts as a failure just as a false result does.
        CAnimatedEntity* part = slot ? KeepForProcess(std::move(slot)) : nullptr;
        if (!created || part == nullptr) return false;
        part->device = d;
        part->LoadMorphMesh(kAnimatedModelFvf, d, backBufferDesc, DataName(files.morphPrefix).c_str());
        if (!files.centre) {
            part->Populate(d, DataName("ude.x").c_str(), 12, 0);
            part->Populate(d, DataName("E001.x").c_str(), 12, 1);
            // Both Populate calls come first, so the hit points and the box reach the members of
            // both.
            part->SetMemberHitPoints(130);
            part->SetMemberHitBox(2, 2);
            part->memberDepth = 24;
            for (CEntity* member : part->members) AddExplosions(d, member, 1);
        } else {
            part->Populate(d, DataName("T001.x").c_str(), 256, 0);
            part->SetMemberHitBox(1, 1);
            part->memberDepth = 20;
            part->Populate(d, DataName("BS001.x").c_str(), 24, 0);
            // The box is set on every member, the 256 bullets included: they end up 2 x 2 too.
            part->SetMemberHitBox(2, 2);
            part->memberDepth = 40;
        }
        // The three parts are pushed before PopulateFromRow runs, which is what gives them indices
        // 0 to 2.
        boss->members.push_back(part);
    }

    // The fourth part is the table's row.
    const stage::FormationRow& row = stage::kTable[kFinalBossIndex].formation;
    // Adds behind the three parts. The row must supply at least one member, because members[3] is
    // used below without a check.
    PopulateFromRow(d, boss, row);
    boss->memberDepth = row.memberDepth;
    // Applies to all four members, so the animated parts take the row's hit points as well.
    boss->SetMemberHitPoints(row.hitPoints);
    boss->SetMemberHitBox(row.width, row.depth);
    const float partBoxes[3][2] = {{5, 2.4f}, {5, 4}, {15, 10}};
    static constexpr Quad kBossExplosion = BossExplosionQuad();
    for (size_t i = 0; i < 3; ++i) {
        // Must follow SetMemberHitBox, which gave every member the row's box. The centre part ends
        // up 15 by 10, while member 3 keeps the row's size.
        boss->members[i]->hitWidth = partBoxes[i][0];
        boss->members[i]->hitDepth = partBoxes[i][1];
        // This kind makes the trace take a part's position from its world matrix and not from its
        // plain transform.
        boss->members[i]->kind = EntityKind::Animated;
        boss->members[i]->destroyEffects.Create(d, kBossExplosion.data(), 7);
    }
    boss->members[3]->kind = EntityKind::Shootable;
    boss->members[3]->destroyEffects.Create(d, kBossExplosion.data(), 5);
    return true;
}
