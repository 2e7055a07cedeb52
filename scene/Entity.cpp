/*
 * Gives plain entities their empty defaults and walks the member tree for drawing and for a stage
 * restart. Both walks handle a level's own members first, then go down into those whose
 * memberDepth is not 0. Drawing asks the live-member index where to look and visits everyone when
 * there is none. The restart writes through `alive` and the sprites' `active`, which keeps that
 * index and the effect lists informed.
 */
#include "scene/Entity.h"

#include "scene/EntityGroup.h"

const std::vector<CEntity*>& CEntity::Members() {
    // Static because it is returned by reference and must outlive the call.
    static const std::vector<CEntity*> kNoMembers;
    return kNoMembers;
}

void CEntity::CopyMembers(std::vector<CEntity*>&) {}

void CEntity::Accept(CCommand*, int32_t) {}

gfx::Result CEntity::RestoreVolatile(gfx::Device*) { return gfx::kOk; }

gfx::Result CEntity::ReleaseVolatile() { return gfx::kOk; }

gfx::Result CEntity::ReleaseContent() { return gfx::kOk; }

int32_t CEntity::RenderModel(gfx::Device*, const gfx::Matrix*) { return 0; }

void CEntity::ResetAnimationState() {}

void CEntity::SetMemberHitBox(float width, float depth) {
    for (CEntity* member : Members()) {
        member->hitWidth = width;
        member->hitDepth = depth;
    }
}

namespace {

// Destroy effects are handled even when the member is not alive, so an explosion can outlast its
// entity.
void RenderMember(gfx::Device* device, const gfx::Matrix* matrix, CEntity* member) {
    if (member->alive == 1) {
        if (member->kind != EntityKind::Animated) {
            member->CSceneFile::Render(device, matrix);
        } else {
            member->RenderModel(device, matrix);
        }
    }
    // An explosion with no sprite left active draws nothing until one is started again.
    if (!member->destroyEffects.MayRun()) return;
    bool running = false;
    for (auto& sprite : member->destroyEffects) {
        if (sprite->active == 1) sprite->DrawByMode(device, 1);
        // Read again because DrawByMode may just have cleared `active`.
        if (sprite->active == 1) running = true;
    }
    // Must follow the loop: a write to `active` in DrawByMode marks the list as possibly running
    // again, which would undo an earlier note.
    if (!running) member->destroyEffects.NoteAtRest();
}

}  // namespace

void RenderMembers(gfx::Device* device, const gfx::Matrix* matrix, CEntity* entity) {
    if (entity->memberDepth == 0) return;
    const std::vector<CEntity*>& members = entity->Members();
    // The index skips members that are neither alive nor have destroy effects that may run, and
    // trees without either: for them the walk below draws nothing.
    if (const CLiveMembers* live = CLiveMembers::Of(entity)) {
        // Keeps the order of the plain loops below, this level before deeper ones. The search
        // returns the member count when nothing is left, which ends the loop.
        for (size_t i = live->NextToDraw(0); i < members.size(); i = live->NextToDraw(i + 1))
            RenderMember(device, matrix, members[i]);
        for (size_t i = live->NextTreeToDraw(0); i < members.size(); i = live->NextTreeToDraw(i + 1))
            RenderMembers(device, matrix, members[i]);
        return;
    }
    for (CEntity* member : members) RenderMember(device, matrix, member);
    for (CEntity* member : members)
        if (member->memberDepth != 0) RenderMembers(device, matrix, member);
}

void ResetMembers(CEntity* entity) {
    if (entity->memberDepth == 0) return;
    const std::vector<CEntity*>& members = entity->Members();
    for (CEntity* member : members) {
        member->alive = 0;
        member->phase = 0;
        member->groupFrame = 0;
        member->patternStarted = 0;
        member->memberFrame = 0;
        member->running = 0;
        member->orbitRadius = 0;
        member->orbitSin = 0;
        member->orbitCos = 0;
        member->orbitAngle = 0;
        member->velocityX = 0;
        member->velocityY = 0;
        member->velocityZ = 0;
        if (member->kind == EntityKind::Shootable) {
            // Only formations carry maxHitPoints; another kind 1 entity keeps its hit points.
            if (auto* formation = dynamic_cast<CFormation*>(member)) member->hitPoints = formation->maxHitPoints;
        } else if (member->kind == EntityKind::Animated) {
            member->hitPoints = 50000;
            member->mode = 0;
            member->ResetAnimationState();
        }
        if (member->kind == EntityKind::Shootable || member->kind == EntityKind::Animated) {
            // Copies share their prototype's sprites, so one sprite may be reset several times
            // here; repeating it gives the same state.
            for (auto& sprite : member->destroyEffects) sprite->ResetToIdle();
        }
    }
    for (CEntity* member : members)
        if (member->memberDepth != 0) ResetMembers(member);
}
