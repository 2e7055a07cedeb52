#pragma once

// Shootable leaf entities: kind 1 from construction. Driven entities are the plain members
// that Populate copies; shot entities are the player's curved shots and bomb missiles and the
// game's screen objects. Both take patterns.

#include "platform/graphics/Types.h"
#include "scene/Entity.h"

class CTargetEntity : public CEntity {
public:
    CTargetEntity() { kind = EntityKind::Shootable; }
    CTargetEntity(const CTargetEntity&) = default;
};

class CDrivenEntity : public CTargetEntity {
public:
    CDrivenEntity() = default;
    CDrivenEntity(const CDrivenEntity&) = default;

    void Accept(CCommand* command, int32_t arg) override;
};

class CShotEntity : public CTargetEntity {
public:
    CShotEntity() = default;
    CShotEntity(const CShotEntity&) = default;

    void Accept(CCommand* command, int32_t arg) override;
    CShotEntity* AsShot() final { return this; }

    // P0 to P3 of the shot's cubic Bezier curve; only x and z of the position rows are used.
    gfx::Matrix controlPoints[4];
    // Curve parameter, 0 at launch; the screen objects use it as their animation value.
    float curveT = 0;
};
