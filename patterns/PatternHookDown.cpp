#include "patterns/PatternHookDown.h"

#include "patterns/WeaveStep.h"
#include "scene/Entity.h"

namespace {

void Init(const std::vector<CEntity*>& members) {
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        const bool even = i % 2 == 0;
        m->memberFrame = -5 * static_cast<int32_t>(i);
        m->X() = even ? 15.0f : -15.0f;
        m->Z() = 13.0f;
        m->velocityX = even ? -0.7f : 0.7f;
        m->velocityZ = 0.0f;
        m->orbitCos = even ? 0.0078f : -0.0078f;  // x acceleration
        m->orbitSin = -0.01f;                     // z acceleration
    }
}

constexpr WeaveRule kRule{WeaveRule::Trigger::Clock, 50, false, Init, AccelerateAndMove};

}  // namespace

void CPatternHookDown::Apply(CEntity* group, int32_t) { RunWeaveStep(group, kRule); }
