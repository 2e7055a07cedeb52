/*
 * Hands the shared side-part step the left part's constants: a start at x = -25 and a wander box
 * from x = -20.5 to 0.5.
 */
#include "patterns/PatternBossLeftPart.h"

#include "patterns/PatternFinalBossSidePart.h"
#include "scene/AnimatedEntity.h"

namespace {

constexpr SidePartLayout kLeftPart = {
    {-25.0f, -0.2f, 17.5f, -20.5f, 0.5f, 2.5f, 10.5f, false},
    0.054f,
    -1.0f,
    1.4f,
};

}  // namespace

void CPatternBossLeftPart::Apply(CEntity* entity, int32_t) {
    if (CAnimatedEntity* part = AsBossPart(entity)) ApplySidePart(part, kLeftPart);
}
