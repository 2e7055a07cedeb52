#pragma once

// Puts the members at the origin with no turn at its first frame, then runs the side sweep.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternSideEntry : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
