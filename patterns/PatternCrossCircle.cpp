/*
 * Takes each member through three stages on its own memberFrame: straight flight until it reaches
 * x = 0, a loop run by the circle patterns, and a straight exit from frame 485. The layout is made
 * while the group's memberFrame is 0.
 */
#include "patterns/PatternCrossCircle.h"

#include "patterns/MemberMotion.h"
#include "patterns/PatternCircle.h"
#include "scene/Entity.h"

void CPatternCrossCircle::Init(CEntity* group) { EnterInPairs(group, 10, 8.0f, 15.0f, -0.2f, -0.1f); }

void CPatternCrossCircle::Apply(CEntity* group, int32_t arg) {
    if (group->memberFrame == 0) Init(group);
    const std::vector<CEntity*>& members = group->Members();
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        const bool even = i % 2 == 0;
        const int32_t c = m->memberFrame;
        // A member with a negative count only counts up, which holds it back until 0.
        if (c >= 0 && c < 485) {
            bool circles = true;
            if (m->patternStarted == 0) {
                const bool beforeCentre = even ? m->X() > 0.0f : m->X() < 0.0f;
                if (beforeCentre) {
                    MoveByVelocity(m);
                    circles = false;
                } else {
                    m->patternStarted = 1;
                    // Partners share i / 2 and so the step length: 0.4 for members 0 and 1, 0.5
                    // for 2 and 3.
                    m->orbitRadius = 0.1f * static_cast<float>(i / 2) + 0.4f;
                    m->orbitAngle = 4.71f;
                }
            }
            if (circles) {
                if (even) {
                    ApplyPattern<CPatternCircleCw>(m, arg);
                } else {
                    ApplyPattern<CPatternCircleCcw>(m, arg);
                }
            }
        } else if (c >= 485) {
            // Leaves along its last direction of travel.
            m->X() = m->X() + m->orbitCos * 0.6f;
            // 0.36 is 0.6 * 0.6, keeping the loop's flattening in z.
            m->Z() = m->Z() + m->orbitSin * 0.36f;
            if (m->Z() < -15.0f) m->alive = 0;
        }
        m->memberFrame += 1;
    }
    group->memberFrame += 1;
}
