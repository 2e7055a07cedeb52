#pragma once

// Members swoop in one after another, brake and climb back, hover, then dash at the player.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternSwoopDash : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;

private:
    void Init(CEntity* group);
};
