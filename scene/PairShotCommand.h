#pragma once

// Twin shots (shot level 1 and up) and wide shots (level 2): while the fire key is held a pair
// leaves the ship, one to the right and one to the left, on Bezier curves that end at depth 20.

#include "scene/PlayerCommand.h"

class CTwinShotCommand : public CPlayerCommand {
public:
    void Apply(CShooter* shooter, int32_t arg) override;
};

class CWideShotCommand : public CPlayerCommand {
public:
    void Apply(CShooter* shooter, int32_t arg) override;
};
