/*
 * Runs one frame of the bomb on a shooter. Apply advances the clock, ends the bomb when its length
 * is passed, drains the gauge and launches a missile while it lasts, and moves the missiles. All
 * state lives in the shooter and its missile list.
 */
#include "scene/BombCommand.h"

#include <algorithm>

#include "scene/Random.h"
#include "scene/Shooter.h"
#include "scene/TargetEntity.h"

namespace {

constexpr int32_t kBombLength = 1500;
constexpr int32_t kBandSize = 40;
constexpr float kBombDrain = 1.0f;
constexpr float kMissileStep = 0.0175f;

// Writes the translation row and leaves the height as it was.
void SetPoint(gfx::Matrix& point, float x, float z) {
    point.m[3][0] = x;
    point.m[3][2] = z;
}

void FireMissile(CShooter* shooter) {
    const std::vector<CEntity*>& missiles = shooter->BombMissiles();
    const size_t start = static_cast<size_t>(MissileBandStart(shooter->phase));
    // Clamped to the list: 100 missiles leave 20 in the band from 80 and none in the band from
    // 120.
    const size_t end = std::min(missiles.size(), start + kBandSize);
    for (size_t i = start; i < end; ++i) {
        // The first idle missile is used; a band with none launches nothing this frame.
        if (missiles[i]->alive != 0) continue;
        auto* missile = missiles[i]->AsShot();
        if (missile == nullptr) continue;
        const int32_t k = static_cast<int32_t>(i - start);
        const float x = shooter->X();
        const float z = shooter->Z();
        missile->curveT = 0.0f;
        missile->patternStarted = 1;
        missile->alive = 1;
        missile->transform = shooter->transform;
        // Three draws, in this order.
        const int32_t r1 = SharedRandom().Rand() % 25;
        const int32_t r2 = SharedRandom().Rand() % 50;
        const int32_t r3 = SharedRandom().Rand() % 100;
        SetPoint(missile->controlPoints[0], x, z);
        // The draws spread the points sideways by -11.5 to 12.5, -24 to 25 and -49 to 50. The
        // halving is integer division, so missile 5 starts its curve 7.5 + 2 behind the ship.
        SetPoint(missile->controlPoints[1], x - static_cast<float>(r1) + 12.5f, z - 7.5f - static_cast<float>(k / 2));
        SetPoint(missile->controlPoints[2], x - static_cast<float>(r2) + 25.0f, 10.0f);
        SetPoint(missile->controlPoints[3], x - static_cast<float>(r3) + 50.0f, 20.0f);
        return;
    }
}

}  // namespace

int32_t MissileBandStart(int32_t bombClock) {
    if (bombClock < 300) return 0;
    if (bombClock < 600) return 40;
    if (bombClock < 900) return 80;
    if (bombClock < 1200) return 120;
    return 160;
}

void CBombCommand::Apply(CShooter* shooter, int32_t) {
    shooter->phase += 1;
    if (shooter->phase > kBombLength) {
        shooter->bombing = 0;
        shooter->phase = 0;
    }
    if (shooter->bombing == 1) {
        DrainGauge(shooter, kBombDrain);
        FireMissile(shooter);
    }
    // Outside the test above, so missiles already launched keep flying after the bomb has ended.
    FlyAlongCurves(shooter->BombMissiles(), kMissileStep);
}
