/*
 * Holds the steps that weapon commands share: taking a shot out of play, flying shots along their
 * curves and draining the gauge. What they change lies in the ship and its shots, so clearing
 * alive is enough to offer a shot to the next launch.
 */
#include "scene/PlayerCommand.h"

#include "scene/Shooter.h"
#include "scene/TargetEntity.h"

void CPlayerCommand::Apply(CShooter*, int32_t) {}

void RetireShot(CEntity* shot) {
    shot->patternStarted = 1;
    shot->alive = 0;
}

void FlyAlongCurves(const std::vector<CEntity*>& shots, float step) {
    for (CEntity* entity : shots) {
        // Most shots are out of play: they are passed over before the type is looked at.
        if (entity->alive != 1) continue;
        auto* shot = entity->AsShot();
        if (shot == nullptr) continue;
        const float t = shot->curveT;
        const float u = 1.0f - t;
        // The four weights of a cubic Bezier curve, which sum to 1: at t = 0.5 they are 0.125,
        // 0.375, 0.375 and 0.125.
        const float w0 = u * u * u;
        const float w1 = 3.0f * u * u * t;
        const float w2 = 3.0f * u * t * t;
        const float w3 = t * t * t;
        const gfx::Matrix* p = shot->controlPoints;
        shot->X() = p[0].m[3][0] * w0 + p[1].m[3][0] * w1 + p[2].m[3][0] * w2 + p[3].m[3][0] * w3;
        shot->Z() = p[0].m[3][2] * w0 + p[1].m[3][2] * w1 + p[2].m[3][2] * w2 + p[3].m[3][2] * w3;
        // Advanced after the position is computed, so the first frame places the shot exactly at
        // P0.
        shot->curveT += step;
        if (shot->Z() <= kShotFarDepth) {
            shot->hitMatrix = &shot->transform;
        } else {
            RetireShot(shot);
        }
        if (shot->curveT >= 1.0f) RetireShot(shot);
    }
}

void DrainGauge(CShooter* shooter, float amount) {
    shooter->bombGauge -= amount;
    if (shooter->bombGauge < 0.0f) {
        if (shooter->shotLevel > 0) {
            // At level 2 with 0.3 left, a drain of 0.5 gives -0.2, so the gauge restarts at 490 on
            // level 1.
            shooter->bombGauge = 490.0f;
            shooter->shotLevel -= 1;
        } else {
            shooter->bombGauge = 0.0f;
        }
    }
}
