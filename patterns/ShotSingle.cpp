/*
 * Moves one bullet by one frame per call in the x-z plane: along a velocity fixed at the first
 * call, straight down z, or along a heading that keeps turning toward the player. A bullet that
 * leaves the field gets alive set to 0.
 */
#include "patterns/ShotSingle.h"

#include <cmath>

#include "scene/GameContext.h"
#include "patterns/FaceAlong.h"
#include "patterns/MemberMotion.h"
#include "scene/Entity.h"

namespace {

// Aims the bullet once at the player: the velocity is the direction to the player divided by
// `scale` times its length.
void AimOnce(CEntity* bullet, double scale) {
    // patternStarted is the latch: the velocity is worked out only while it is 0, so later moves
    // of the player do not bend the path.
    if (bullet->patternStarted != 0) return;
    bullet->patternStarted = 1;
    const gfx::Vector3& aim = GameContext().aimPosition;
    const float dx = aim.x - bullet->X();
    const float dz = aim.z - bullet->Z();
    // The resulting speed is 1 / scale. For an offset of (3, 4) and scale 5, d is 25 and the
    // velocity (0.12, 0.16), which has length 0.2.
    const double d = scale * std::sqrt(std::pow(dz, 2.0) + std::pow(dx, 2.0));
    bullet->velocityX = static_cast<float>(dx / d);
    bullet->velocityZ = static_cast<float>(dz / d);
}

// Moves the bullet by its velocity while it is inside the field, else retires it in place.
void FlyInsideField(CEntity* bullet) { FlyInside(bullet, 30.0f, 16.0f); }

}  // namespace

void CShotAimed::Apply(CEntity* bullet, int32_t) {
    AimOnce(bullet, 5.0);
    FlyInsideField(bullet);
}

void CShotAimedFast::Apply(CEntity* bullet, int32_t) {
    AimOnce(bullet, 2.5);
    if (bullet->memberFrame >= 0) FlyInsideField(bullet);
    bullet->memberFrame += 1;
}

void CShotDrop::Apply(CEntity* bullet, int32_t) {
    const float x = bullet->X(), z = bullet->Z();
    // The test sees the position before the step, so a bullet can end a frame just outside and is
    // retired on the next call without moving.
    if (-16.0f < z && z < 16.0f && -18.0f < x && x < 18.0f) {
        bullet->Z() = z - 0.3f;
    } else {
        bullet->alive = 0;
    }
}

void CShotHoming::Apply(CEntity* bullet, int32_t) {
    const gfx::Vector3& aim = GameContext().aimPosition;
    const float dx = aim.x - bullet->X();
    const float dz = aim.z - bullet->Z();
    // From count 110 on, the last cosine and sine stay in place and the bullet flies straight.
    if (bullet->memberFrame < 110) {
        const float theta = FaceAlongHeading(dx, dz);
        const float a = TurnToward(bullet->orbitAngle, theta, 0.0471f);
        bullet->orbitAngle = a;
        bullet->orbitCos = static_cast<float>(std::cos(static_cast<double>(a)));
        bullet->orbitSin = static_cast<float>(std::sin(static_cast<double>(a)));
    }
    // orbitRadius serves as the distance flown per frame; the 0.001 added below makes it 0.1
    // larger after 100 frames.
    bullet->X() = bullet->X() + bullet->orbitCos * bullet->orbitRadius;
    bullet->Z() = bullet->Z() + bullet->orbitSin * bullet->orbitRadius;
    bullet->orbitRadius = bullet->orbitRadius + 0.001f;
    const float x = bullet->X(), z = bullet->Z();
    if (x < -18.0f || x > 18.0f || z < -16.0f || z > 16.0f) bullet->alive = 0;
}
