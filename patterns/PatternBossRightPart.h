#pragma once

// Member 1 of the final boss: the side part that enters from the right, mirroring the left.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternBossRightPart : public CPattern {
public:
    // Does nothing to an entity that is not an animated part.
    void Apply(CEntity* part, int32_t arg) override;
};
