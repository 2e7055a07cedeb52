#include "patterns/PatternBossDasher.h"

#include "patterns/ShotBossSteps.h"
#include "scene/Entity.h"

namespace {

// Phases set by the boss: below 2 entering or wandering, 2 held in attack, 3 ramming.
constexpr int32_t kAttack = 2;
constexpr int32_t kRamming = 3;

// A velocity that would take the dasher out of its box is reversed and damped; the position
// itself is moved by the timeline.
void Bounce(CEntity* d) {
    const float x = d->X() + d->velocityX;
    if (x > 10.5f || x < -10.5f) d->velocityX *= -0.1f;
    const float z = d->Z() + d->velocityZ;
    if (z > 8.0f || z < 0.0f) d->velocityZ *= -0.1f;
}

}  // namespace

void CPatternBossDasher::Init(CEntity* d) {
    d->patternStarted = 1;
    d->groupFrame = 0;
    d->transform = gfx::Matrix::Identity();
    d->Z() = 20.0f;
    d->alive = 1;
    d->memberFrame = 0;
}

void CPatternBossDasher::Apply(CEntity* d, int32_t) {
    if (d->patternStarted == 0) Init(d);

    if (d->phase == kAttack && d->groupFrame < 182) {
        AimAtPlayer(d->X(), d->Z(), 1.0, &d->velocityX, &d->velocityZ);
        d->phase = kRamming;
    } else if (d->phase == kAttack || (d->phase < kAttack && d->alive == 1)) {
        Bounce(d);
    }

    const int32_t c = d->memberFrame;
    if (c < 200) {
        // waits beyond the far edge
    } else if (c < 580) {
        d->Z() = d->Z() - 0.05f;
    } else {
        d->Z() = d->Z() + d->velocityZ;
        if (d->Z() < -20.0f) d->alive = 0;
        d->X() = d->X() + d->velocityX;
    }
    d->memberFrame += 1;
}
