#pragma once

// Member 2 of the final boss: the centre part. It creeps in from the far edge, unfolds, and
// runs two independent guns: the volley (members from 256 on) in cycles of 200 frames and the
// spray (members 0 to 255) in cycles of 200 or 500 frames.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternBossCentrePart : public CPattern {
public:
    // Does nothing to an entity that is not an animated part.
    void Apply(CEntity* part, int32_t arg) override;
};
