#pragma once

// Pairs that enter from both sides and swing about the centre line, facing their flight.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternCrossWeave : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
