/*
 * Moves all members by one velocity stored on the group, so the row keeps its spacing in x. Until
 * groupFrame first reaches 50, the velocity the group already carries is used.
 */
#include "patterns/PatternRowDrift.h"

#include "scene/Entity.h"
#include "scene/Random.h"

void CPatternRowDrift::Apply(CEntity* group, int32_t) {
    const std::vector<CEntity*>& members = group->Members();
    // The row's ends decide the move; a group without members has none and is left alone.
    if (members.empty()) return;

    group->groupFrame += 1;
    if (group->groupFrame % 50 == 0) {
        CRandomGenerator& random = SharedRandom();
        group->velocityX = static_cast<float>(random.Rand() % 16 - 8) * 0.01f;
        group->velocityZ = static_cast<float>(random.Rand() % 12 - 6) * 0.01f;
    }
    const float xFirst = members.front()->X();
    const float xLast = members.back()->X();
    // With the first member at 15.45, a velocity of 0.07 would give 15.52, so the whole row holds
    // its x.
    const bool sideways = xFirst + group->velocityX < 15.5f && xLast > -15.5f;
    for (CEntity* m : members) {
        if (sideways) m->X() = m->X() + group->velocityX;
        const float z = m->Z();
        if (-5.0f < z && z < 16.0f) m->Z() = z + group->velocityZ;
        m->memberFrame += 1;
    }
}
