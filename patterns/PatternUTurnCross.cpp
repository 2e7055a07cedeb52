#include "patterns/PatternUTurnCross.h"

#include "patterns/WeaveStep.h"
#include "scene/Entity.h"

namespace {

void Init(const std::vector<CEntity*>& members) {
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        const bool even = i % 2 == 0;
        m->memberFrame = -5 * static_cast<int32_t>(i);
        m->X() = even ? 14.0f : -14.0f;
        m->Z() = 14.5f;
        m->velocityX = 0.0f;
        m->velocityZ = -0.7f;
        m->orbitCos = even ? -0.012f : 0.012f;  // x acceleration
        m->orbitSin = 0.0078f;                  // z acceleration
    }
}

constexpr WeaveRule kRule{WeaveRule::Trigger::Clock, 50, false, Init, AccelerateAndMove};

}  // namespace

void CPatternUTurnCross::Apply(CEntity* group, int32_t) { RunWeaveStep(group, kRule); }
