#pragma once

// Sub-pattern of the row scripts: members swing back and forth across the band -0.5 .. 0 in x
// and, from their tenth frame, release their children one salvo after another.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternSwayLaunch : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;

private:
    void Init(CEntity* group);
};
