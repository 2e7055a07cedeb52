/*
 * Supplies the layout and the per-frame motion that RunWeaveStep uses for the group.
 */
#include "patterns/PatternCrossWeave.h"

#include "patterns/FaceAlong.h"
#include "patterns/WeaveStep.h"
#include "scene/Entity.h"

namespace {

void Init(const std::vector<CEntity*>& members) {
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        const bool even = i % 2 == 0;
        // Pairs are staggered by 10 frames: members 4 and 5 start at -20.
        m->memberFrame = -10 * static_cast<int32_t>(i / 2);
        m->X() = even ? -10.0f : 10.0f;
        m->Z() = 15.0f;
        m->velocityX = even ? 0.4f : -0.4f;
        m->velocityZ = -0.1f;
    }
}

void Move(CEntity* m, int32_t) {
    const float x0 = m->X(), z0 = m->Z();
    // A constant pull toward x = 0: sideways speed builds up until the member crosses the centre,
    // then is braked and reversed, which makes the swing.
    m->velocityX = x0 < 0.0f ? m->velocityX + 0.03f : m->velocityX - 0.03f;
    FaceAlong(m, m->velocityX, m->velocityZ);
    m->X() = x0 + m->velocityX;
    m->Z() = z0 + m->velocityZ;
}

constexpr WeaveRule kRule{WeaveRule::Trigger::StartedFlag, 0, true, Init, Move};

}  // namespace

void CPatternCrossWeave::Apply(CEntity* group, int32_t) { RunWeaveStep(group, kRule); }
