/*
 * Aims an entity once at the player's position, then flies it straight on with that stored
 * velocity until it leaves the bounds.
 */
#include "patterns/PatternAimedDash.h"

#include <cmath>

#include "scene/GameContext.h"
#include "patterns/MemberMotion.h"
#include "scene/Entity.h"

void CPatternAimedDash::Init(CEntity* e) {
    e->patternStarted = 1;
    const gfx::Vector3& aim = GameContext().aimPosition;
    const float dx = aim.x - e->X();
    const float dz = aim.z - e->Z();
    // Doubling the distance sets the speed to 0.5: an offset of (3, 4) gives d = 10 and a velocity
    // of (0.3, 0.4).
    const double d = 2.0 * std::sqrt(std::pow(dx, 2.0) + std::pow(dz, 2.0));
    if (d == 0.0) {
        // Exactly on the player there is no direction: retired at once, without moving.
        e->velocityX = 0.0f;
        e->velocityZ = 0.0f;
        e->alive = 0;
        return;
    }
    e->velocityX = static_cast<float>(dx / d);
    e->velocityZ = static_cast<float>(dz / d);
}

void CPatternAimedDash::Apply(CEntity* e, int32_t) {
    if (e->patternStarted == 0) Init(e);
    const float x = e->X(), z = e->Z();
    if (-16.0f < z && z < 16.0f && -18.0f < x && x < 18.0f) {
        MoveByVelocity(e);
    } else {
        e->alive = 0;
    }
}

void DashAnewFrom(CEntity* entity, int32_t clock, int32_t from, float x0, float z0, int32_t arg) {
    if (clock == from) entity->patternStarted = 0;
    // The position goes back before the pattern is applied, because a re-armed dash takes its aim
    // from it.
    entity->X() = x0;
    entity->Z() = z0;
    ApplyPattern<CPatternAimedDash>(entity, arg);
    if (entity->Z() < -15.0f) entity->alive = 0;
}
