/*
 * Hands all work to RunWeaveStep through one constant rule that names the start layout and the
 * movement step.
 */
#include "patterns/PatternUTurnCross.h"

#include "patterns/MirroredStart.h"
#include "patterns/WeaveStep.h"

namespace {

void Init(const std::vector<CEntity*>& members) {
    LayOutMirrored(members, {14.0f, 14.5f, 0.0f, -0.7f, -0.012f, 0.0078f});
}

constexpr WeaveRule kRule{WeaveRule::Trigger::Clock, 50, false, Init, AccelerateAndMove};

}  // namespace

void CPatternUTurnCross::Apply(CEntity* group, int32_t) { RunWeaveStep(group, kRule); }
