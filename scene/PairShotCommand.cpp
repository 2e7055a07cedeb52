/*
 * Launches and flies the paired shots of two weapons through one routine; the weapons differ only
 * in shot list, minimum level, curve and step. A launch writes four control points and resets
 * curveT, and FlyAlongCurves moves the shots from those points in the same frame. Whether to
 * launch is decided by the key state and level kept in the ship.
 */
#include "scene/PairShotCommand.h"

#include "scene/Shooter.h"
#include "scene/TargetEntity.h"

namespace {

struct PairCurve {
    float a1, a2, a3;  // x offsets of P1, P2, P3
    float depthDrop;   // P1 lies this far behind the ship
};

constexpr PairCurve kTwinCurve{3.5f, 5.5f, 7.5f, 5.5f};
constexpr PairCurve kWideCurve{5.5f, 10.5f, 20.5f, 7.5f};
constexpr float kTwinStep = 0.02f;
constexpr float kWideStep = 0.0175f;

void SetPoint(gfx::Matrix& point, float x, float z) {
    // Only x and z are set, because the flight reads nothing else from a control point.
    point.m[3][0] = x;
    point.m[3][2] = z;
}

// Launches the first two free shots, the first to the right and the second to the left. The
// caller has checked that two are free.
void FirePair(CShooter* shooter, const std::vector<CEntity*>& shots, const PairCurve& curve) {
    const float x = shooter->X();
    const float z = shooter->Z();
    float side = 1.0f;
    int launched = 0;
    for (CEntity* entity : shots) {
        if (launched == 2) break;
        auto* shot = entity->AsShot();
        if (shot == nullptr || shot->alive != 0) continue;
        shot->patternStarted = 1;
        shot->alive = 1;
        shot->curveT = 0.0f;
        // The flight assigns only X and Z, so the rest of the shot's placement stays as the ship
        // had it at launch.
        shot->transform = shooter->transform;
        SetPoint(shot->controlPoints[0], x, z);
        // With the ship at x = 2, the twin curve puts P1 at 5.5 for the right shot and at -1.5 for
        // the left one.
        SetPoint(shot->controlPoints[1], x + side * curve.a1, z - curve.depthDrop);
        SetPoint(shot->controlPoints[2], x + side * curve.a2, 10.0f);
        SetPoint(shot->controlPoints[3], x + side * curve.a3, 20.0f);
        side = -1.0f;
        ++launched;
    }
}

int CountFree(const std::vector<CEntity*>& shots) {
    int free = 0;
    for (CEntity* shot : shots) {
        if (shot->alive == 0 && shot->AsShot() != nullptr) ++free;
    }
    return free;
}

void ApplyPairWeapon(CShooter* shooter, const std::vector<CEntity*>& shots, int32_t minLevel, const PairCurve& curve,
                     float step) {
    // Asking for two free shots first keeps a pair from leaving with one side missing.
    if (shooter->fireHeld == 1 && shooter->shotLevel >= minLevel && CountFree(shots) >= 2)
        FirePair(shooter, shots, curve);
    FlyAlongCurves(shots, step);
}

}  // namespace

void CTwinShotCommand::Apply(CShooter* shooter, int32_t) {
    ApplyPairWeapon(shooter, shooter->TwinShots(), 1, kTwinCurve, kTwinStep);
}

void CWideShotCommand::Apply(CShooter* shooter, int32_t) {
    ApplyPairWeapon(shooter, shooter->WideShots(), 2, kWideCurve, kWideStep);
}
