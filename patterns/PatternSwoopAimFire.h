#pragma once

// Pairs swoop in one after another facing the player, hover, release their escorts, which fire,
// and finally dash at the player with the escorts following.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternSwoopAimFire : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;

private:
    void Init(CEntity* group);
};

// Turns the entity's local +z axis toward (dx, dz), keeping the angle in orbitAngle (FaceAlong
// turns the local -z axis). The position row is cleared: the caller writes x and z back.
void FaceAlongAimed(CEntity* entity, float dx, float dz);
