/*
 * Accelerates each member back toward a narrow band in x, and hands those that carry children to
 * ReleaseChildren. Init puts the member counters at 0 once per start, and Apply advances them
 * together with the group's.
 */
#include "patterns/PatternSwayLaunch.h"

#include "patterns/ShotLauncher.h"
#include "scene/Entity.h"

void CPatternSwayLaunch::Init(CEntity* group) {
    group->patternStarted = 1;
    group->groupFrame = 0;
    for (CEntity* m : group->Members()) m->memberFrame = 0;
}

void CPatternSwayLaunch::Apply(CEntity* group, int32_t) {
    if (group->patternStarted == 0) Init(group);
    for (CEntity* m : group->Members()) {
        const float x = m->X();
        // Inside the band neither branch applies, so the member coasts through at constant speed
        // and is pulled back only after leaving the other side.
        if (x < -0.5f) {
            m->velocityX = m->velocityX + 0.04f;
        } else if (x > 0.0f) {
            m->velocityX = m->velocityX - 0.04f;
        }
        m->X() = x + m->velocityX;

        if (m->memberFrame >= 10 && m->memberDepth > 0) {
            if (m->memberFrame == 10) {
                // Re-arm the launcher and space the children 30 frames apart.
                m->groupFrame = 0;
                int32_t k = 0;
                for (CEntity* child : m->Members()) {
                    // Negative counters act as delays: child 0 starts at 0, child 1 at -30 and
                    // child 2 at -60.
                    child->memberFrame = -30 * k;
                    ++k;
                }
            }
            ReleaseChildren(m);
        }
        m->memberFrame += 1;
    }
    group->groupFrame += 1;
}
