/*
 * Steps each member through a wait while its counter is negative, a 50-frame curved run, and then
 * a dive shared with the single-dive pattern. The member acts as the launcher of its own bullets
 * once the dive begins.
 */
#include "patterns/PatternSideSweep.h"

#include "patterns/MemberMotion.h"
#include "patterns/PatternSingleDive.h"
#include "patterns/ShotLauncher.h"
#include "scene/Entity.h"

namespace {

// At the turn: the counter jumps to the dive's braking phase, the launcher is re-armed and
// the bullets get their launch headings.
void BeginDive(CEntity* m) {
    m->memberFrame = 130;
    m->groupFrame = 0;
    m->velocityX = m->velocityX * 0.25f;
    const std::vector<CEntity*>& bullets = m->Members();
    for (size_t j = 0; j < bullets.size(); ++j) {
        CEntity* b = bullets[j];
        b->memberFrame = 0;
        b->orbitRadius = 0.05f;
        // Headings alternate between about 45 and 135 degrees, in radians.
        b->orbitAngle = j % 2 == 0 ? 0.785f : 2.355f;
    }
}

}  // namespace

void CPatternSideSweep::Init(CEntity* group) { EnterInPairs(group, 25, 18.0f, -10.0f, -0.3f, 0.8f); }

void CPatternSideSweep::Apply(CEntity* group, int32_t arg) {
    if (group->patternStarted == 0) Init(group);
    for (CEntity* m : group->Members()) {
        const int32_t c = m->memberFrame;
        if (c >= 0 && c < 50) {
            // Over the 50 frames this takes 1.0 off the z velocity.
            m->velocityZ = m->velocityZ - 0.02f;
            MoveByVelocity(m);
        } else if (c >= 50) {
            // The jump to 130 happens before the dive pattern runs, and the counter never returns
            // to 50 here, so this set-up is done once.
            if (c == 50) BeginDive(m);
            ReleaseChildren(m);
            ApplyPattern<CPatternSingleDive>(m, arg);
        }
        m->memberFrame += 1;
    }
    group->groupFrame += 1;
}
