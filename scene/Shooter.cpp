/*
 * Builds a shooter's shots in advance, then restores, releases, destroys and draws them list by
 * list. Populate chooses the list and the class, loads a model once per run of equal files and
 * copies it for the other shots, so many shots point at one frame tree; RestoreShots uses that
 * sharing to rebuild a tree only once. The lists hold plain pointers, while the process-wide store
 * owns the entities. The ship's own sparks and explosion are drawn apart, in RenderEffects.
 */
#include "scene/Shooter.h"

#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "scene/EffectCommand.h"
#include "scene/EffectList.h"
#include "scene/EntityGroup.h"
#include "scene/EntityStore.h"
#include "scene/PlayerCommand.h"
#include "scene/TargetEntity.h"

namespace {

enum class ShotClass { Formation, Driven, Shot };

std::unique_ptr<CEntity> MakeShot(ShotClass shotClass) {
    switch (shotClass) {
        case ShotClass::Formation: return std::make_unique<CFormation>();
        case ShotClass::Driven: return std::make_unique<CDrivenEntity>();
        case ShotClass::Shot: break;
    }
    return std::make_unique<CShotEntity>();
}

// A shot that shares the model's frame tree and meshes but has its own fields and transform.
std::unique_ptr<CEntity> CopyShot(ShotClass shotClass, CEntity* model) {
    // The casts are unchecked: the model must come from MakeShot with the same class. Populate
    // keeps one class for a whole call, which ensures this.
    switch (shotClass) {
        case ShotClass::Formation: return std::make_unique<CFormation>(*static_cast<CFormation*>(model));
        case ShotClass::Driven: return std::make_unique<CDrivenEntity>(*static_cast<CDrivenEntity*>(model));
        case ShotClass::Shot: break;
    }
    return std::make_unique<CShotEntity>(*static_cast<CShotEntity*>(model));
}

// Each band of 40 missiles has its own model.
const char* MissileFile(int32_t index) {
    if (index < 40) return ".\\data\\hx001.x";
    if (index < 80) return ".\\data\\hx002.x";
    if (index < 120) return ".\\data\\hx003.x";
    if (index < 160) return ".\\data\\hx004.x";
    return ".\\data\\hx005.x";
}

bool SameFile(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

void DrawShots(gfx::Device* device, const gfx::Matrix* matrix, const std::vector<CEntity*>& shots) {
    for (CEntity* shot : shots) {
        // The qualified call runs CSceneFile's Render itself, passing over an override in the
        // shot's class.
        if (shot->alive == 1) shot->CSceneFile::Render(device, matrix);
        // Sparks keep playing after the shot itself is gone. Sparks at rest (none active, none
        // at its first frame, which draws new drifts) only drift unseen: a start places them
        // anew, so they are passed over until one is written again.
        CEffectList& sparks = shot->hitEffects;
        if (sparks.empty() || !sparks.MayRun()) continue;
        CSparkScatter scatter;
        sparks.Apply(&scatter);
        bool running = false;
        for (auto& sprite : sparks) {
            if (sprite->active == 1) sprite->DrawByMode(device, 0);
            // active is read again because the draw may have stopped the sprite.
            if (sprite->active == 1 || sprite->frame == 0) running = true;
        }
        if (!running) sparks.NoteAtRest();
    }
}

}  // namespace

const std::vector<CEntity*>& CShooter::Members() { return members; }

void CShooter::CopyMembers(std::vector<CEntity*>& out) { out = members; }

void CShooter::Accept(CCommand*, int32_t) {}

gfx::Result CShooter::Populate(gfx::Device* device, const char* fileName, int32_t count, int32_t asFormations) {
    std::vector<CEntity*>* list = nullptr;
    ShotClass shotClass = ShotClass::Shot;
    bool missiles = false;
    // The flag is tested before the count: 18 with flag 1 puts 18 formations on members, not on
    // twinShots.
    if (asFormations == 1) {
        list = &members;
        shotClass = ShotClass::Formation;
    } else if (count == 20) {
        list = &members;
        shotClass = ShotClass::Driven;
    } else if (count == 18) {
        list = &twinShots;
    } else if (count == 16) {
        list = &wideShots;
    } else if (count == 200) {
        list = &bombMissiles;
        missiles = true;
    } else {
        return gfx::kOk;
    }

    // The first shot of each file loads it; the following shots of that file share its model.
    CEntity* model = nullptr;
    const char* modelFile = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* file = missiles ? MissileFile(i) : fileName;
        // Only the latest model is remembered, so equal files must follow each other to share it.
        // For 200 missiles, indices 0, 40, 80, 120 and 160 load a file and the other 195 copy.
        const bool shareModel = model != nullptr && SameFile(file, modelFile);
        std::unique_ptr<CEntity> shot;
        if (shareModel) {
            shot = CopyShot(shotClass, model);
        } else {
            shot = MakeShot(shotClass);
            // A failed shot is still owned by the local pointer, so it is freed on return and
            // reaches no list.
            if (gfx::Failed(shot->Create(device, file))) return kCouldNotLoadMedia;
        }
        if (missiles) shot->mode = 4;
        // The store keeps each entity behind its own pointer, so this address stays valid when the
        // store grows.
        CEntity* kept = KeepEntityForProcess(std::move(shot));
        if (!shareModel) {
            model = kept;
            modelFile = file;
        }
        list->push_back(kept);
    }
    return gfx::kOk;
}

void CShooter::ApplyCommand(CPlayerCommand* command, int32_t arg) { command->Apply(this, arg); }

void CShooter::RestoreShots(gfx::Device* device, const std::vector<CEntity*>& shots) {
    std::set<std::pair<const void*, const void*>> restored;
    for (CEntity* shot : shots) {
        // insert reports true only for a pair of child and mesh not seen before: twenty shots
        // sharing one tree restore it once. The virtual call in the second loop still runs for
        // each shot.
        if (restored.insert({shot->child.get(), shot->mesh.get()}).second) shot->CSceneFrame::RestoreVolatile(device);
    }
    for (CEntity* shot : shots) shot->RestoreVolatile(device);
}

void CShooter::ReleaseShots(const std::vector<CEntity*>& shots) {
    // A shared tree is released once per shot here; CSceneMesh::ReleaseVolatile only resets a
    // pointer, so repeating it on a mesh changes nothing.
    for (CEntity* shot : shots) shot->CSceneFrame::ReleaseVolatile();
}

gfx::Result CShooter::RestoreVolatile(gfx::Device* device) {
    if (memberDepth == 0) return gfx::kOk;
    RestoreShots(device, Members());
    return gfx::kOk;
}

gfx::Result CShooter::ReleaseVolatile() {
    ReleaseShots(Members());
    return gfx::kOk;
}

gfx::Result CShooter::ReleaseContent() {
    // Only the content goes: the lists keep their pointers and the store keeps the entities.
    for (const std::vector<CEntity*>* list : {&members, &twinShots, &wideShots}) {
        for (CEntity* shot : *list) {
            shot->CSceneFrame::Destroy();
            shot->hitEffects.ReleaseContent();
        }
    }
    for (CEntity* missile : bombMissiles) missile->CSceneFrame::Destroy();
    hitEffects.ReleaseContent();
    destroyEffects.ReleaseContent();
    CSceneFrame::Destroy();
    return gfx::kOk;
}

int32_t CShooter::RenderEffects(gfx::Device* device, const gfx::Matrix*) {
    for (auto& sprite : hitEffects) {
        if (sprite->active == 1) sprite->DrawByMode(device, 2);
    }
    // Only the last sprite decides: the marker is set when it stops during this draw.
    bool finished = false;
    for (auto& sprite : destroyEffects) {
        // Reset for each sprite: if the second of three stops now and the third does not, the
        // result is false.
        finished = false;
        if (sprite->active == 1) {
            sprite->DrawByMode(device, 1);
            // Active before the draw and inactive after it marks the moment of stopping, so later
            // frames do not set the marker again.
            if (sprite->active == 0) finished = true;
        }
    }
    if (finished) playerHitPoints = kGameOverMarker;
    return 1;
}

int32_t CShooter::ReleaseEffectsVolatile() {
    hitEffects.ReleaseVolatile();
    destroyEffects.ReleaseVolatile();
    return 1;
}

int32_t RenderMainShots(gfx::Device* device, const gfx::Matrix* matrix, CShooter* shooter) {
    if (shooter->memberDepth == 0) return 1;
    DrawShots(device, matrix, shooter->Members());
    return 1;
}

int32_t RenderOtherShots(gfx::Device* device, const gfx::Matrix* matrix, CShooter* shooter) {
    DrawShots(device, matrix, shooter->TwinShots());
    DrawShots(device, matrix, shooter->WideShots());
    DrawShots(device, matrix, shooter->BombMissiles());
    return 1;
}
