#pragma once

// Pairs fly in from both sides; each member that crosses the centre line loops on a circle of
// its own size, in the opposite sense to its partner, and leaves along its last heading.
// A member's patternStarted marks that its loop has begun.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternCrossCircle : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;

private:
    void Init(CEntity* group);
};
