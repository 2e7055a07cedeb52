#pragma once

// One step around a loop flattened to 0.6 in z, for one entity: orbitAngle is the angle on the
// loop, orbitRadius the step length; orbitCos and orbitSin receive the direction of travel,
// which the entity faces. About 133 steps make a full turn.

#include <cstdint>

#include "patterns/Pattern.h"

// Turns with increasing angle.
class CPatternCircleCcw : public CPattern {
public:
    void Apply(CEntity* entity, int32_t arg) override;
};

// Turns with decreasing angle.
class CPatternCircleCw : public CPattern {
public:
    void Apply(CEntity* entity, int32_t arg) override;
};
