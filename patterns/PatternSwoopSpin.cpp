/*
 * Brings members in by their own counters, then gives each to CPatternSpinPulse, which uses the
 * same memberFrame as its clock. Counters 100 to 119 match no branch, so the member rests there
 * before it spins.
 */
#include "patterns/PatternSwoopSpin.h"

#include "patterns/MemberMotion.h"
#include "patterns/PatternSpinPulse.h"
#include "scene/Entity.h"

void CPatternSwoopSpin::Init(CEntity* group) {
    StartMembers(group, [](CEntity* m, size_t i) {
        // Clears any earlier rotation or scale before x and z are written.
        m->transform = gfx::Matrix::Identity();
        m->memberFrame = -15 * static_cast<int32_t>(i);
        m->X() = i % 2 == 0 ? 2.0f : -2.0f;
        m->velocityX = 0.0f;
        m->Z() = 17.0f;
        m->velocityZ = -0.6f;
    });
}

void CPatternSwoopSpin::Apply(CEntity* group, int32_t arg) {
    if (group->memberFrame == 0) Init(group);
    const std::vector<CEntity*>& members = group->Members();
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        const int32_t c = m->memberFrame;
        if (c >= 50 && c < 100) {
            const float spread = i % 2 == 0 ? -0.005f : 0.005f;
            m->velocityX = m->velocityX + spread;
            // The descent slows from 0.6 to 0.1 a frame over these fifty frames.
            m->velocityZ = m->velocityZ + 0.01f;
            MoveByVelocity(m);
        } else if (c >= 120) {
            // The spin advances the counter too: from here it rises by two per frame.
            ApplyPattern<CPatternSpinPulse>(m, arg);
        }
        // The spin pattern therefore sees 120, 122, 124 and so on; it still meets 130 exactly, the
        // value on which it starts its burst.
        m->memberFrame += 1;
    }
    group->memberFrame += 1;
}
