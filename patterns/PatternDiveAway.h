#pragma once

// Sub-pattern of the row scripts: from its frame 100 a member brakes, from frame 150 it
// accelerates toward +z releasing its children, and it retires past z = 16.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternDiveAway : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
