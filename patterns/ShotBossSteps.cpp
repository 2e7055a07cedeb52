/*
 * Provides the building blocks the ring and gun patterns combine: placing members, turning them,
 * moving them and aiming. The turning helpers overwrite the whole matrix and restore x and z, so
 * callers may set a new position only afterwards. Progress is kept in the entities' own fields.
 */
#include "patterns/ShotBossSteps.h"

#include <algorithm>
#include <cmath>

#include "scene/GameContext.h"
#include "platform/graphics/MathUtil.h"
#include "scene/AnimatedEntity.h"
#include "scene/Entity.h"

void RotateKeepingPlace(CEntity* member, float rotation) {
    const float x = member->X(), z = member->Z();
    gfx::MatrixRotationY(&member->transform, rotation);
    member->X() = x;
    member->Z() = z;
}

// Headings run from +x toward +z, as the cosine and sine in SpiralStep show; the quarter turn
// relates them to the model's axis along z.
void TurnTowardKeepingPlace(CEntity* member, float angle) { RotateKeepingPlace(member, -(angle + 1.57f)); }

void FaceAsKeepingPlace(CEntity* member, const CEntity* boss) { RotateKeepingPlace(member, -boss->orbitAngle); }

void SpiralStep(CEntity* member) {
    const float x0 = member->X(), z0 = member->Z();
    member->orbitCos = static_cast<float>(std::cos(static_cast<double>(member->orbitAngle)));
    member->orbitSin = static_cast<float>(std::sin(static_cast<double>(member->orbitAngle)));
    TurnTowardKeepingPlace(member, member->orbitAngle);
    member->X() = x0 + member->orbitCos * member->orbitRadius;
    member->Z() = z0 + member->orbitSin * member->orbitRadius;
    // Lowered after the move, so a member starting at 0.25 travels 0.25 first and 0.245 next.
    member->orbitRadius -= 0.005f;
}

std::span<CEntity* const> RingRun(const std::vector<CEntity*>& members, size_t first) {
    // Also keeps the subtraction below from wrapping. Twenty members with first = 12 give last =
    // 20, a run of eight.
    if (members.size() <= first) return {};
    const size_t last = std::min(members.size(), first + 12);
    // The span views the vector's storage, so it must not outlive a change to that list.
    return std::span<CEntity* const>(members.data() + first, last - first);
}

void GatherRing(CEntity* boss, std::span<CEntity* const> ring, float speed, bool wrap) {
    boss->patternStarted = 1;
    boss->groupFrame = 0;
    int32_t k = 0;
    for (CEntity* m : ring) {
        m->alive = 0;
        m->memberFrame = 0;
        m->X() = boss->X();
        m->Y() = boss->Y();
        m->Z() = boss->Z();
        float angle = static_cast<float>(k) * kRingStep + boss->orbitAngle;
        // One subtraction is enough while the boss's angle is at most 6.28: the last member adds
        // 5.76, giving 12.04, which becomes 5.76.
        if (wrap && angle >= 6.28f) angle -= 6.28f;
        m->orbitAngle = angle;
        m->orbitRadius = speed;
        ++k;
    }
}

void StaggerOnce(CEntity* part, std::span<CEntity* const> bullets, int32_t delay, int32_t perWave) {
    if (part->patternStarted != 0) return;
    part->patternStarted = 1;
    int32_t i = 0;
    for (CEntity* b : bullets) {
        // Integer division forms the waves: with delay 20 and perWave 3, bullets 0 to 2 start at 0
        // and bullets 3 to 5 at -20. perWave must not be 0.
        b->memberFrame = -delay * (i / perWave);
        ++i;
    }
}

gfx::Matrix PartWorld(CEntity* part) {
    gfx::Matrix w = part->transform;
    // The cast yields null for other entity types, which then keep the copied transform.
    if (auto* animated = dynamic_cast<CAnimatedEntity*>(part)) animated->GetWorldMatrix(&w);
    return w;
}

void AimAtPlayer(float fromX, float fromZ, double scale, float* velocityX, float* velocityZ) {
    const gfx::Vector3& aim = GameContext().aimPosition;
    const float dx = aim.x - fromX;
    const float dz = aim.z - fromZ;
    // The resulting speed is 1 / scale: for dx = 3, dz = 4 and scale 4, d is 20 and the velocity
    // (0.15, 0.2), a length of 0.25.
    const double d = scale * std::sqrt(std::pow(dz, 2.0) + std::pow(dx, 2.0));
    // Prevents a division by zero, which would put NaN into the position.
    if (d == 0.0) {
        *velocityX = 0.0f;
        *velocityZ = 0.0f;
        return;
    }
    *velocityX = static_cast<float>(dx / d);
    *velocityZ = static_cast<float>(dz / d);
}
