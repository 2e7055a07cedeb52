#include "patterns/PatternEscortScript.h"

#include <algorithm>

#include "patterns/PatternRandomDrift.h"
#include "patterns/PatternRowScript.h"
#include "patterns/PatternSwayLaunch.h"
#include "patterns/ShotLauncher.h"
#include "scene/Entity.h"

void CPatternEscortScript::Apply(CEntity* group, int32_t arg) {
    if (group->memberFrame == 0) PlaceRow(group);
    group->memberFrame += 1;
    const int32_t t = group->memberFrame;
    if (t < 910) {
        ApplySubPattern<CPatternRandomDrift>(group, arg);
    } else if (t < 1360) {
        if (t == 910) group->patternStarted = 0;
        ApplySubPattern<CPatternSwayLaunch>(group, arg);
    } else {
        // The inner twelve escorts dive; a shorter list dives with the members it has.
        const std::vector<CEntity*>& members = group->Members();
        const size_t divers = std::min<size_t>(12, members.size());
        for (size_t j = 0; j < divers; ++j) {
            CEntity* m = members[j];
            m->velocityZ = m->velocityZ + 0.007f;
            m->X() = m->X() + m->velocityX;
            m->Z() = m->Z() + m->velocityZ;
            if (m->Z() > 15.0f) m->alive = 0;
            ReleaseChildren(m);
        }
    }
}
