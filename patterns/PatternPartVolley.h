#pragma once

// First gun of the final boss's centre part: its bullets from member index 256 on leave in
// chevrons of six every 20 frames, rise and spread for 50 frames, then each aims at the
// player at 0.5 a frame. Shares the part's patternStarted with the spray gun.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternPartVolley : public CPattern {
public:
    void Apply(CEntity* part, int32_t arg) override;
};
