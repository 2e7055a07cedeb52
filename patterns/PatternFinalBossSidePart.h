#pragma once

// The timeline of the final boss's two side parts, which mirror each other: slide in, unfold
// while ten segments appear one by one, then hold the segments in a column (the outer five
// sweep forward during an attack) and run gun cycles of 200 silent or 400 firing frames.

#include "patterns/PatternFinalBossPart.h"

class CAnimatedEntity;

struct SidePartLayout {
    FinalBossPartLayout part;
    // x of the approach move per frame.
    float approachX;
    // -1 for the left part (segments toward -x), +1 for the right.
    float side;
    // z distance between two segments.
    float segmentStep;
};

void ApplySidePart(CAnimatedEntity* part, const SidePartLayout& layout);
