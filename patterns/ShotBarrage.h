#pragma once

// The gun of a side part of the final boss: bullets 12 to 23 spread out on a flattened ring
// around the part and travel with it, hold, then all fly at 1.0 a frame along the line from
// the part to the player. The part's groupFrame counts the 400-frame gun cycle down.

#include <cstdint>

#include "patterns/Pattern.h"

class CShotBarrage : public CShotPattern {
public:
    // The part's position is the fourth row of its world matrix when it is an animated entity,
    // else of its transform.
    void Apply(CEntity* part, int32_t arg) override;
};
