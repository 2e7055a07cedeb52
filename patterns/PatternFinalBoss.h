#pragma once

// Formation 30: the final boss. Its four members (left, right and centre parts, animated, and
// the dasher) each run a pattern of their own; this one sums their hit points into the boss
// strength and publishes it every frame, gives them the shared wander velocity from the boss's
// frame 800 on, coordinates their attack while the strength is below 175000 and blows the boss
// apart once it is below 165000.

#include <cstdint>
#include <memory>

#include "patterns/Pattern.h"

// Below this strength the boss is blown apart.
inline constexpr int32_t kFinalBossDestroyedBelow = 165000;

class CPatternFinalBoss : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};

// The pattern of member `index` (0 to 3) of the final boss; null for any other index.
std::unique_ptr<CPattern> CreateFinalBossMemberPattern(int32_t index);
