#pragma once

// Sub-pattern of the row scripts: the whole row drifts as one with the group's own velocity,
// redrawn every 50 frames. The row stops sideways when its right end (member 0) would pass
// x = 15.5 or its left end (the last member) has reached x = -15.5.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternRowDrift : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
