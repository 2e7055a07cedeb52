#include "patterns/PatternBossSpinner.h"

#include <vector>

#include "patterns/PatternAimedDash.h"
#include "patterns/PatternEscortScript.h"
#include "patterns/ShotBossOuterRing.h"
#include "patterns/ShotBossRing.h"
#include "patterns/ShotBossSteps.h"
#include "scene/Entity.h"
#include "scene/Random.h"

namespace {

constexpr float kDegree = 0.017444445f;

template <class P>
void ApplyToBoss(CEntity* boss, int32_t arg) {
    P pattern;
    boss->Accept(&pattern, arg);
}

// Spin rate rises by 0.1 degree a frame up to 5; the boss is turned to its new angle.
void SpinUp(CEntity* boss) {
    if (boss->velocityY < 5.0f) boss->velocityY += 0.1f;
    boss->orbitAngle -= boss->velocityY * kDegree;
    if (boss->orbitAngle < 0.0f) boss->orbitAngle += 6.28f;
    RotateKeepingPlace(boss, -boss->orbitAngle);
}

// A new wander velocity every 100 counter steps; an axis at the edge of the box stays frozen.
void Wander(CEntity* boss, int32_t c, float x0, float z0) {
    if (c % 100 == 0) {
        boss->velocityX = static_cast<float>(SharedRandom().Rand() % 16 - 8) * 0.01f;
        boss->velocityZ = static_cast<float>(SharedRandom().Rand() % 12 - 6) * 0.01f;
    }
    if (-10.0f < x0 && x0 < 10.0f) x0 += boss->velocityX;
    if (-5.0f < z0 && z0 < 12.0f) z0 += boss->velocityZ;
    boss->X() = x0;
    boss->Z() = z0;
}

}  // namespace

void CPatternBossSpinner::Init(CEntity* group, CEntity* boss) {
    group->patternStarted = 1;
    group->groupFrame = 0;
    if (boss == nullptr) return;
    boss->memberFrame = 0;
    boss->X() = 0.0f;
    boss->Z() = 20.0f;
    boss->velocityY = 0.0f;
    boss->velocityZ = -0.6f;
    boss->orbitAngle = 0.0f;
}

void CPatternBossSpinner::Apply(CEntity* group, int32_t arg) {
    const std::vector<CEntity*>& members = group->Members();
    CEntity* boss = members.empty() ? nullptr : members.front();
    if (group->memberFrame == 0) Init(group, boss);
    if (boss == nullptr) {
        group->memberFrame += 1;
        return;
    }

    const int32_t c = boss->memberFrame;
    const float x0 = boss->X(), z0 = boss->Z();
    if (c < 50) {
        // waits outside the field
    } else if (c < 100) {
        // Enters and slows to a halt at about z = 5.
        boss->velocityZ += 0.012f;
        boss->X() = x0;
        boss->Z() = z0 + boss->velocityZ;
    } else if (c < 110) {
        // pause
    } else if (c < 500) {
        if (c >= 220 && c < 457) SpinUp(boss);
        boss->X() = x0;
        boss->Z() = z0;
        ApplyToBoss<CShotBossRing>(boss, arg);
    } else if (c < 1360) {
        // The escort script also advances the boss's counter: from here it rises by two.
        Wander(boss, c, x0, z0);
        ApplyToBoss<CPatternEscortScript>(boss, arg);
    } else if (c < 1560) {
        if (c == 1360) boss->patternStarted = 0;
        boss->X() = x0;
        boss->Z() = z0;
        ApplyToBoss<CShotBossOuterRing>(boss, arg);
        ApplyToBoss<CPatternEscortScript>(boss, arg);
    } else {
        // The dash aims anew at the player's position of this frame.
        DashAnewFrom(boss, c, 1560, x0, z0, arg);
        ApplyToBoss<CShotBossOuterRing>(boss, arg);
        ApplyToBoss<CPatternEscortScript>(boss, arg);
    }
    boss->memberFrame += 1;
    group->memberFrame += 1;
}
