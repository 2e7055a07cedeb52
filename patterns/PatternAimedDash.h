#pragma once

// Flies one entity at 0.5 per frame toward where the player was when the dash began (the
// entity's patternStarted re-arms it), and retires it once it is outside the field.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternAimedDash : public CPattern {
public:
    void Apply(CEntity* entity, int32_t arg) override;

private:
    void Init(CEntity* entity);
};

// A dash that aims anew at clock `from`: re-armed when `clock` is `from`, put back at (x0, z0),
// the frame's starting point, then flown one step and retired below z = -15.
void DashAnewFrom(CEntity* entity, int32_t clock, int32_t from, float x0, float z0, int32_t arg);
