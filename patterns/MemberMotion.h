#pragma once

// Small steps that the formation patterns share.

#include <cstdint>

#include "scene/Entity.h"

// Adds the velocity to x and z.
inline void MoveByVelocity(CEntity* entity) {
    entity->X() = entity->X() + entity->velocityX;
    entity->Z() = entity->Z() + entity->velocityZ;
}

// Applies a sub-pattern to one entity: created, accepted with the argument, destroyed.
template <class Pattern>
void ApplyPattern(CEntity* target, int32_t arg) {
    Pattern pattern;
    target->Accept(&pattern, arg);
}
