#pragma once

// Entities with a member list. A group does not own its members: every entity of the scene
// lives until the process ends. A formation is a group that movement patterns drive.

#include <cstdint>
#include <vector>

#include "scene/Entity.h"

class CEntityGroup : public CEntity {
public:
    CEntityGroup() = default;
    CEntityGroup(const CEntityGroup&) = default;

    const std::vector<CEntity*>& Members() override;
    void CopyMembers(std::vector<CEntity*>& out) override;
    gfx::Result RestoreVolatile(gfx::Device* device) override;
    gfx::Result ReleaseVolatile() override;
    gfx::Result ReleaseContent() override;

    // Loads a prototype from the file (a CFormation when asFormations is 1, else a
    // CDrivenEntity), appends it to the prototype list and appends `count` copies of it to the
    // members: kind 1 formations, or kind 0 driven entities. A file that fails to load gives
    // members without frames. Always returns 0.
    gfx::Result Populate(gfx::Device* device, const char* fileName, int32_t count, int32_t asFormations);
    // Sets every member's hitPoints, and the maxHitPoints of kind 1 formation members.
    void SetMemberHitPoints(int32_t value);

    std::vector<CEntity*> members;
};

class CFormation : public CEntityGroup {
public:
    CFormation() = default;
    CFormation(const CFormation&) = default;

    void Accept(CCommand* command, int32_t arg) override;

    int32_t maxHitPoints = 0;
};
