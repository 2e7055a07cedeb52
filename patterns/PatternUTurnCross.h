#pragma once

// Members that dive in from both sides and curve back across under a constant acceleration.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternUTurnCross : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
