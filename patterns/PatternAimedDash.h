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
