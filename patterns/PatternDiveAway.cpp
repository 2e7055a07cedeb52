/*
 * Moves each member by its own memberFrame, leaving it still before frame 100.
 */
#include "patterns/PatternDiveAway.h"

#include "patterns/ShotLauncher.h"
#include "scene/Entity.h"

void CPatternDiveAway::Apply(CEntity* group, int32_t) {
    if (group->patternStarted == 0) {
        group->patternStarted = 1;
        group->groupFrame = 0;
    }
    for (CEntity* m : group->Members()) {
        if (m->memberFrame >= 100) {
            if (m->memberFrame < 150) {
                // Fifty of these steps take 0.25 off velocityZ; the 0.007 steps from frame 150 win
                // that back in about 36 frames.
                m->velocityZ = m->velocityZ - 0.005f;
            } else {
                if (m->memberDepth != 0) ReleaseChildren(m);
                m->velocityZ = m->velocityZ + 0.007f;
            }
            m->X() = m->X() + m->velocityX;
            m->Z() = m->Z() + m->velocityZ;
            if (m->Z() > 16.0f) m->alive = 0;
        }
        m->memberFrame += 1;
    }
    group->groupFrame += 1;
}
