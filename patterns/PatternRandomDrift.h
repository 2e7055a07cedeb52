#pragma once

// Sub-pattern of the row scripts: every member wanders inside the box |x| < 15.5, |z| < 16,
// choosing a new random velocity every 50 of its frames.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternRandomDrift : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;

private:
    void Init(CEntity* group);
};
