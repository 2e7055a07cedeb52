/*
 * Runs the second dozen of the boss's members in step, on the boss's counter instead of their own.
 * GatherRing places them at the start, and the shared ring steps then move or turn them.
 */
#include "patterns/ShotBossOuterRing.h"

#include "patterns/ShotBossSteps.h"
#include "scene/Entity.h"

void CShotBossOuterRing::Apply(CEntity* boss, int32_t) {
    // With twelve members or fewer the run is empty and the loop does nothing.
    const std::span<CEntity* const> ring = RingRun(boss->Members(), 12);
    if (boss->patternStarted == 0) GatherRing(boss, ring, 0.25f, false);

    const int32_t c = boss->memberFrame;
    for (CEntity* m : ring) {
        if (c < 1470) {
            if (c == 1360) m->alive = 1;
            SpiralStep(m);
        } else if (c < 1560) {
            m->orbitAngle = boss->orbitAngle;
            FaceAsKeepingPlace(m, boss);
        } else {
            // The boss's dash velocity, set just before in the same frame.
            if (c == 1560) {
                // Copied once, so later changes to the boss's velocity do not bend the flight. The
                // boss must have set its dash velocity before this call.
                m->velocityX = boss->velocityX;
                m->velocityZ = boss->velocityZ;
            }
            m->X() = m->X() + m->velocityX;
            m->Z() = m->Z() + m->velocityZ;
        }
        if (m->Z() < -20.0f || m->Z() > 40.0f) m->alive = 0;
        m->memberFrame += 1;
    }
}
