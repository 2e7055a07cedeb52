/*
 * Hands the shared side-part step the right part's constants: a start at x = 25 and a wander box
 * from x = -0.5 to 20.5.
 */
#include "patterns/PatternBossRightPart.h"

#include "patterns/PatternFinalBossSidePart.h"
#include "scene/AnimatedEntity.h"

namespace {

constexpr SidePartLayout kRightPart = {
    {25.0f, 0.0f, 19.0f, -0.5f, 20.5f, 4.0f, 12.0f, false},
    -0.054f,
    1.0f,
    1.5f,
};

}  // namespace

void CPatternBossRightPart::Apply(CEntity* entity, int32_t) {
    if (CAnimatedEntity* part = AsBossPart(entity)) ApplySidePart(part, kRightPart);
}
