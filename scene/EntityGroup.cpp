/*
 * Fills groups with copies of a loaded prototype and passes device events and hit points on to the
 * members. Populate keeps the prototype apart in PrototypeList and adds the copies to `members`;
 * the process-wide store owns them all, so the group holds plain pointers. The device methods
 * report success whatever a member returns.
 */
#include "scene/EntityGroup.h"

#include <memory>

#include "scene/Command.h"
#include "scene/EntityStore.h"
#include "scene/TargetEntity.h"

const std::vector<CEntity*>& CEntityGroup::Members() { return members; }

void CEntityGroup::CopyMembers(std::vector<CEntity*>& out) { out = members; }

gfx::Result CEntityGroup::RestoreVolatile(gfx::Device* device) {
    if (memberDepth == 0) return gfx::kOk;
    const std::vector<CEntity*>& list = Members();
    for (CEntity* member : list) {
        // Qualified because CEntity's own RestoreVolatile just returns kOk. The virtual call in
        // the second loop lets a member that is itself a group restore its members.
        member->CSceneFrame::RestoreVolatile(device);
        for (auto& sprite : member->hitEffects) sprite->Restore(device);
        for (auto& sprite : member->destroyEffects) sprite->Restore(device);
    }
    for (CEntity* member : list) member->RestoreVolatile(device);
    return gfx::kOk;
}

gfx::Result CEntityGroup::ReleaseVolatile() {
    for (CEntity* member : Members()) {
        member->CSceneFrame::ReleaseVolatile();
        member->hitEffects.ReleaseVolatile();
        member->destroyEffects.ReleaseVolatile();
    }
    return gfx::kOk;
}

gfx::Result CEntityGroup::ReleaseContent() {
    for (CEntity* member : Members()) {
        if (member->memberDepth != 0) {
            for (CEntity* inner : member->Members()) inner->ReleaseContent();
        }
        if (member->kind != EntityKind::Unshootable) member->destroyEffects.ReleaseContent();
    }
    return gfx::kOk;
}

// A count of 3 stores four entities: the prototype and three members. memberDepth is not set here,
// and RenderMembers and ResetMembers skip a group while it is 0.
gfx::Result CEntityGroup::Populate(gfx::Device* device, const char* fileName, int32_t count, int32_t asFormations) {
    if (asFormations == 1) {
        CFormation* prototype = KeepForProcess(std::make_unique<CFormation>());
        prototype->Create(device, fileName);
        PrototypeList().push_back(prototype);
        for (int32_t i = 0; i < count; ++i) {
            CFormation* copy = KeepForProcess(std::make_unique<CFormation>(*prototype));
            copy->kind = EntityKind::Shootable;
            members.push_back(copy);
        }
    } else {
        CDrivenEntity* prototype = KeepForProcess(std::make_unique<CDrivenEntity>());
        prototype->Create(device, fileName);
        PrototypeList().push_back(prototype);
        for (int32_t i = 0; i < count; ++i) {
            CDrivenEntity* copy = KeepForProcess(std::make_unique<CDrivenEntity>(*prototype));
            copy->kind = EntityKind::Unshootable;
            members.push_back(copy);
        }
    }
    return gfx::kOk;
}

void CEntityGroup::SetMemberHitPoints(int32_t value) {
    for (CEntity* member : members) {
        member->hitPoints = value;
        // Only formations carry maxHitPoints.
        if (member->kind == EntityKind::Shootable) {
            // Written as well because ResetMembers refills hitPoints from it.
            if (auto* formation = dynamic_cast<CFormation*>(member)) formation->maxHitPoints = value;
        }
    }
}

// Here `this` is a CFormation*, so the command receives the formation type and not a plain
// CEntity.
void CFormation::Accept(CCommand* command, int32_t arg) { command->Apply(this, arg); }
