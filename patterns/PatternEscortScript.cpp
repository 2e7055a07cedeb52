#include "patterns/PatternEscortScript.h"

#include <algorithm>

#include "patterns/PatternRowScript.h"
#include "patterns/ShotLauncher.h"
#include "scene/Entity.h"

void CPatternEscortScript::Apply(CEntity* group, int32_t arg) {
    if (RunRowOpening(group, arg, 910, 1360) < 1360) return;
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
