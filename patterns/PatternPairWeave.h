#pragma once

// Mirrored pairs, one pair every 10 frames, that enter 12 apart at a random x and swing about
// x = 0.2 while they advance toward the player.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternPairWeave : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
