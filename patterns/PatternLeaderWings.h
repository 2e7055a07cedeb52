#pragma once

// A leader coming down the player's column with two wingmen that converge on it, hold, then
// swing out; the leader turns back up the field and fires its fan.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternLeaderWings : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
