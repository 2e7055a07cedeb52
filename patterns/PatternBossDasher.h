#pragma once

// Member 3 of the final boss: an ordinary entity that creeps in from the far edge, bounces
// softly in its box with the wander velocity, and when the boss has held it in attack long
// enough rams the player at 1.0 a frame.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternBossDasher : public CPattern {
public:
    void Apply(CEntity* dasher, int32_t arg) override;

private:
    void Init(CEntity* dasher);
};
