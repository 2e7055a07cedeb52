/*
 * Hands RunWeaveStep a fixed rule that pairs a mirrored start layout with the shared accelerating
 * move; Apply itself holds no state.
 */
#include "patterns/PatternHookDown.h"

#include "patterns/MirroredStart.h"
#include "patterns/WeaveStep.h"

namespace {

void Init(const std::vector<CEntity*>& members) {
    LayOutMirrored(members, {15.0f, 13.0f, -0.7f, 0.0f, 0.0078f, -0.01f});
}

constexpr WeaveRule kRule{WeaveRule::Trigger::Clock, 50, false, Init, AccelerateAndMove};

}  // namespace

void CPatternHookDown::Apply(CEntity* group, int32_t) { RunWeaveStep(group, kRule); }
