#pragma once

// Pairs rise from the player's side of the field one after another, turn back, then brake and
// climb away while they release their bullets.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternSideSweep : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;

private:
    void Init(CEntity* group);
};
