#pragma once

// Second gun of the final boss's centre part: its first 256 members leave in pairs every three
// frames from points on both sides of the part, even ones on its +x side and odd ones mirrored
// on its -x side, and fly toward the player's side with a random sideways jitter. Shares the
// part's patternStarted with the volley gun.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternPartSpray : public CPattern {
public:
    void Apply(CEntity* part, int32_t arg) override;
};
