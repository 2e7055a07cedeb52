#pragma once

// One entity from its counter 100: brakes until 149, then climbs away releasing its bullets and
// is retired above z = 15. The entity's counter is left to the caller.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternSingleDive : public CPattern {
public:
    void Apply(CEntity* entity, int32_t arg) override;
};
