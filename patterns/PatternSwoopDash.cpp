/*
 * Lays the members out on both sides and moves each by its own memberFrame, handing over to
 * CPatternAimedDash for the last phase. Counters from 130 to 170 match no branch, which is what
 * makes the members hover.
 */
#include "patterns/PatternSwoopDash.h"

#include "patterns/MemberMotion.h"
#include "patterns/PatternAimedDash.h"
#include "scene/Entity.h"

void CPatternSwoopDash::Init(CEntity* group) {
    StartMembers(group, [](CEntity* m, size_t i) {
        const float fi = static_cast<float>(i);
        // Member 2 starts at -10 and so does everything ten frames after member 0.
        m->memberFrame = -5 * static_cast<int32_t>(i);
        if (i % 2 == 0) {
            // Even members start at x = 3, 5, 7 and head left; odd ones start at -4, -6, -8 and
            // head right.
            m->X() = fi + 3.0f;
            m->velocityX = -0.2f;
        } else {
            m->X() = -3.0f - fi;
            m->velocityX = 0.2f;
        }
        m->Z() = 14.0f;
        m->velocityZ = -0.5f;
    });
}

void CPatternSwoopDash::Apply(CEntity* group, int32_t arg) {
    if (group->memberFrame == 0) Init(group);
    for (CEntity* m : group->Members()) {
        const int32_t c = m->memberFrame;
        if (c >= 50 && c < 70) {
            MoveByVelocity(m);
        } else if (c >= 70 && c < 130) {
            // Brakes, stops at about frame 94 and climbs back.
            m->velocityZ = m->velocityZ + 0.02f;
            MoveByVelocity(m);
        } else if (c > 170) {
            ApplyPattern<CPatternAimedDash>(m, arg);
            if (m->Z() < -15.0f) m->alive = 0;
        }
        m->memberFrame += 1;
    }
    group->memberFrame += 1;
}
