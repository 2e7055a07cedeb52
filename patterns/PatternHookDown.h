#pragma once

// Members that cross in from both sides and hook down toward the player under a constant
// acceleration.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternHookDown : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
