/*
 * Resets the members' transforms while the group's memberFrame is 0, then steps the side sweep on
 * every call.
 */
#include "patterns/PatternSideEntry.h"

#include "patterns/MemberMotion.h"
#include "patterns/PatternSideSweep.h"
#include "scene/Entity.h"

void CPatternSideEntry::Apply(CEntity* group, int32_t arg) {
    if (group->memberFrame == 0) {
        for (CEntity* m : group->Members()) m->transform = gfx::Matrix::Identity();
    }
    ApplyPattern<CPatternSideSweep>(group, arg);
    group->memberFrame += 1;
}
