#pragma once

// Two mirrored diagonal columns, each a column of four and a row at z = 14, flying in at a
// constant velocity with a fixed heading.

#include <cstdint>

#include "patterns/Pattern.h"

class CPatternDiagonalColumns : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};
