#pragma once

// The player's ship: a shooter that takes patterns and restores and releases all four shot lists.

#include "scene/Shooter.h"

class CPlayer : public CShooter {
public:
    CPlayer() = default;

    void Accept(CCommand* command, int32_t arg) override;
    gfx::Result RestoreVolatile(gfx::Device* device) override;
    gfx::Result ReleaseVolatile() override;
};
