#pragma once

// The escorts of the spinning boss: the boss applies this to itself. The escorts wander (clock
// 1..909), sway and fire (910..1359), then the first twelve dive away toward +z, firing.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternEscortScript : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
