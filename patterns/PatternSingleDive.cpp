/*
 * Accelerates one entity along z and moves it, keeping the whole motion in its velocity fields.
 */
#include "patterns/PatternSingleDive.h"

#include "patterns/MemberMotion.h"
#include "patterns/ShotLauncher.h"
#include "scene/Entity.h"

void CPatternSingleDive::Apply(CEntity* e, int32_t) {
    if (e->memberFrame <= 99) return;
    if (e->memberFrame < 150) {
        // Fifty such frames lower velocityZ by 0.25, which the 0.007 branch makes up in 36.
        e->velocityZ = e->velocityZ - 0.005f;
    } else {
        if (e->memberDepth != 0) ReleaseChildren(e);
        e->velocityZ = e->velocityZ + 0.007f;
    }
    MoveByVelocity(e);
    if (e->Z() > 15.0f) e->alive = 0;
}
