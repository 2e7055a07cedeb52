#pragma once

// The spinning boss's second ring: escorts 12 to 23 spiral out together, hold facing as the
// boss does, and from the boss's counter 1560 follow its dash. The boss's memberFrame is the
// clock.

#include <cstdint>

#include "patterns/Pattern.h"

class CShotBossOuterRing : public CShotPattern {
public:
    void Apply(CEntity* boss, int32_t arg) override;
};
