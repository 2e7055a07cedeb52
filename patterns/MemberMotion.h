#pragma once

// Small steps that the formation patterns share.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/Entity.h"

// Patterns that give a member a constant acceleration keep it in the general parameters: x in
// orbitCos, z in orbitSin.
inline float& AccelerationX(CEntity* entity) { return entity->orbitCos; }
inline float& AccelerationZ(CEntity* entity) { return entity->orbitSin; }

// Adds the velocity to x and z.
inline void MoveByVelocity(CEntity* entity) {
    entity->X() = entity->X() + entity->velocityX;
    entity->Z() = entity->Z() + entity->velocityZ;
}

// Starts the group's pattern (its clock at 0) and lays out each member with place(member, index).
template <class Place>
void StartMembers(CEntity* group, Place&& place) {
    group->patternStarted = 1;
    group->groupFrame = 0;
    const std::vector<CEntity*>& members = group->Members();
    for (size_t i = 0; i < members.size(); ++i) place(members[i], i);
}

// Moves the entity by its velocity while it is strictly inside |x| < halfX, |z| < halfZ, else
// retires it in place.
inline void FlyInside(CEntity* entity, float halfX, float halfZ) {
    const float x = entity->X(), z = entity->Z();
    if (-halfZ < z && z < halfZ && -halfX < x && x < halfX) {
        entity->X() = x + entity->velocityX;
        entity->Z() = z + entity->velocityZ;
    } else {
        entity->alive = 0;
    }
}

// Starts a formation whose members enter in pairs from both sides: the even member of each
// pair at (x, z) with velocity (velocityX, velocityZ), the odd one mirrored in x, each pair
// `delay` frames after the one before.
inline void EnterInPairs(CEntity* group, int32_t delay, float x, float z, float velocityX, float velocityZ) {
    StartMembers(group, [&](CEntity* m, size_t i) {
        const bool even = i % 2 == 0;
        m->memberFrame = -delay * static_cast<int32_t>(i / 2);
        m->X() = even ? x : -x;
        m->velocityX = even ? velocityX : -velocityX;
        m->Z() = z;
        m->velocityZ = velocityZ;
    });
}

// Applies a sub-pattern to one entity: created, accepted with the argument, destroyed.
template <class Pattern>
void ApplyPattern(CEntity* target, int32_t arg) {
    Pattern pattern;
    target->Accept(&pattern, arg);
}
