/*
 * Moves each member on its own, using velocities drawn from the shared random generator. The
 * group's patternStarted flag guards the set-up, so clearing it restarts the counters and draws
 * new starting velocities.
 */
#include "patterns/PatternRandomDrift.h"

#include "scene/Entity.h"
#include "scene/Random.h"

void CPatternRandomDrift::Init(CEntity* group) {
    group->patternStarted = 1;
    group->groupFrame = 0;
    CRandomGenerator& random = SharedRandom();
    for (CEntity* m : group->Members()) {
        m->memberFrame = 0;
        // The first drift is never negative: 0 to 0.07 in x and 0 to 0.05 in z.
        m->velocityX = static_cast<float>(random.Rand() % 8) * 0.01f;
        m->velocityZ = static_cast<float>(random.Rand() % 6) * 0.01f;
    }
}

void CPatternRandomDrift::Apply(CEntity* group, int32_t) {
    if (group->patternStarted == 0) Init(group);
    group->groupFrame += 1;
    CRandomGenerator& random = SharedRandom();
    for (CEntity* m : group->Members()) {
        m->memberFrame += 1;
        if (m->memberFrame % 50 == 0) {
            // Later draws go both ways, from -0.08 to 0.07 in x.
            m->velocityX = static_cast<float>(random.Rand() % 16 - 8) * 0.01f;
            m->velocityZ = static_cast<float>(random.Rand() % 12 - 6) * 0.01f;
        }
        // A member that reaches the edge of the box stays there on that axis.
        const float x = m->X(), z = m->Z();
        if (-15.5f < x && x < 15.5f) m->X() = x + m->velocityX;
        if (-16.0f < z && z < 16.0f) m->Z() = z + m->velocityZ;
    }
}
