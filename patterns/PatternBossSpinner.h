#pragma once

// Formation 29: the spinning boss (the formation's first member) and its twenty-four escorts
// (the boss's own members). A timeline on the boss's memberFrame: enter and brake, spin up
// while the inner ring forms, wander while the escorts run their script, let the second ring
// out, then dash at the player. The escorts are moved by the sub-patterns applied to the boss.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternBossSpinner : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;

private:
    // Runs when the group's memberFrame is 0: the boss waits at (0, 20) with a closing speed.
    void Init(CEntity* group, CEntity* boss);
};
