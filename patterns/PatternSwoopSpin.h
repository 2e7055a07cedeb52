#pragma once

// Pairs swoop in one after another and spread apart, hover, then spin in place, pulsing and
// throwing radial bursts, until they shrink away.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternSwoopSpin : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;

private:
    void Init(CEntity* group);
};
