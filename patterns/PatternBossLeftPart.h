#pragma once

// Member 0 of the final boss: the side part that enters from the left.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternBossLeftPart : public CPattern {
public:
    // Does nothing to an entity that is not an animated part.
    void Apply(CEntity* part, int32_t arg) override;
};
