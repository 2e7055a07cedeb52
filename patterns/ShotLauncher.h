#pragma once

// The shot launcher: releases a shooter's bullets (its members) one after another from the
// shooter's position and flies each with the behaviour that the shooter's mode selects.
// Movement patterns make an enemy fire by applying it to the enemy every frame.

#include <cstdint>
#include <memory>

#include "patterns/Pattern.h"
#include "patterns/ShotId.h"

class CShotLauncher : public CShotPattern {
public:
    // Setting the shooter's groupFrame to 0 re-arms the launch delays for a new salvo.
    void Apply(CEntity* shooter, int32_t arg) override;

private:
    void Init(CEntity* shooter);
};

// Releases the member's children: applies a CShotLauncher to it with argument 0.
void ReleaseChildren(CEntity* member);

// The bullet behaviour of a shooter mode (a ShotId), or nullptr for any other mode.
std::unique_ptr<CShotPattern> CreateBulletPattern(int32_t mode);
