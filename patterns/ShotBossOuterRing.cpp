#include "patterns/ShotBossOuterRing.h"

#include "patterns/ShotBossSteps.h"
#include "scene/Entity.h"

void CShotBossOuterRing::Apply(CEntity* boss, int32_t) {
    const std::span<CEntity* const> ring = RingRun(boss->Members(), 12);
    if (boss->patternStarted == 0) {
        boss->patternStarted = 1;
        boss->groupFrame = 0;
        int32_t k = 0;
        for (CEntity* m : ring) {
            m->alive = 0;
            m->memberFrame = 0;
            m->X() = boss->X();
            m->Y() = boss->Y();
            m->Z() = boss->Z();
            m->orbitAngle = static_cast<float>(k) * kRingStep + boss->orbitAngle;
            m->orbitRadius = 0.25f;
            ++k;
        }
    }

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
