#pragma once

// The shot launcher: releases a shooter's bullets (its members) one after another from the
// shooter's position and flies each with the behaviour that the shooter's mode selects.
// Movement patterns make an enemy fire by applying it to the enemy every frame.

#include <cstdint>

#include "patterns/Pattern.h"

class CShotLauncher : public CShotPattern {
public:
    // Setting the shooter's groupFrame to 0 re-arms the launch delays for a new salvo.
    void Apply(CEntity* shooter, int32_t arg) override;

private:
    void Init(CEntity* shooter);
};

// Releases the member's children: applies a CShotLauncher to it with argument 0.
void ReleaseChildren(CEntity* member);

// The bullet behaviour of a shooter mode (3 aimed, 302 aimed fast, 4 drop, 5 homing, 900 escort
// spiral), owned by the caller; nullptr for any other mode.
CShotPattern* CreateBulletPattern(int32_t mode);
