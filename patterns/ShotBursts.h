#pragma once

// Shot patterns applied to one enemy that move all its members at once: a ring of bullets fired
// twice, a forward fan, and escorts that spiral out and then fly in formation, firing.

#include <cstdint>

#include "patterns/Pattern.h"

// Bullets leave two frames apart in 15-degree steps; each flies a second time 120 frames after
// its first release, then stays hidden.
class CShotRadialBurst : public CShotPattern {
public:
    void Apply(CEntity* enemy, int32_t arg) override;
};

// All bullets leave together in 10-degree steps from 240 degrees; fires once per init step (the
// caller re-arms it by clearing the enemy's patternStarted).
class CShotFan : public CShotPattern {
public:
    void Apply(CEntity* enemy, int32_t arg) override;
};

// Escorts leave in pairs 15 frames apart, spiral out for 40 frames, then face as the enemy does
// and fire their own bullets until the enemy's counter reaches 460, from which they follow its
// velocity.
class CShotEscortSpiral : public CShotPattern {
public:
    void Apply(CEntity* enemy, int32_t arg) override;
};
