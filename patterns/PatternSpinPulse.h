#pragma once

// Spins one entity in place while its size pulses between about 0.75 and 1.5; from counter 130
// it throws radial bursts when it carries bullets, and after counter 600 it shrinks away.
// orbitAngle is the spin angle, orbitSin the scale and orbitCos the scale step.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternSpinPulse : public CPattern {
public:
    void Apply(CEntity* entity, int32_t arg) override;

private:
    void Init(CEntity* entity);
};
