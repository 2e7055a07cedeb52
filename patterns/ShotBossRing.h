#pragma once

// The spinning boss's inner ring: its first twelve escorts spiral out one after another, hold,
// circle the boss at radius 4.3 with the boss's spin, drift, and finally turn on the spot.
// The members' own memberFrame is their clock.

#include <cstdint>
#include <vector>

#include "patterns/Pattern.h"

class CShotBossRing : public CShotPattern {
public:
    void Apply(CEntity* boss, int32_t arg) override;

private:
    // Hides and recentres every member of the boss (not only the twelve of the ring).
    void Init(CEntity* boss, const std::vector<CEntity*>& members);
};
