#pragma once

// Objects that fall from the far edge toward the player, one entering every five frames:
// tilted debris drifting sideways, straight rain, and a debris field that recycles its members
// at the top for as long as it runs. The group's memberFrame is their clock: the members are
// laid out when it is 0, and it counts up at the end of every application.

#include <cstdint>

#include "patterns/Pattern.h"

// Formations 9 and 18: debris retired below z = -16.
class CPatternDebrisDrift : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};

// Formation 20: rain retired below z = -16.
class CPatternRain : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};

// Formation 31: debris respawned at the top below z = -25, never retired. Members from index
// 100 fall straight, untilted, in the left half of the field.
class CPatternDebrisRecycle : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
