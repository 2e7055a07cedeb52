/*
 * Sequences sub-patterns for a row of members, choosing each by the group's memberFrame. The
 * sub-patterns share the group's patternStarted flag, so it is cleared on the first frame of a
 * later phase, before that phase's sub-pattern is applied.
 */
#include "patterns/PatternRowScript.h"

#include "patterns/PatternDiveAway.h"
#include "patterns/PatternRandomDrift.h"
#include "patterns/PatternRowDrift.h"
#include "patterns/PatternSwayLaunch.h"
#include "platform/graphics/MathUtil.h"
#include "scene/Entity.h"
#include "scene/Random.h"

namespace {

void PlaceRowAt(CEntity* group, float x0, float z0) {
    int32_t j = 0;
    for (CEntity* m : group->Members()) {
        // The reset clears any earlier turn and must come before x and z are written.
        gfx::MatrixIdentity(&m->transform);
        m->X() = x0 - static_cast<float>(2 * j);
        m->Z() = z0;
        ++j;
    }
}

// Switch to the dive: re-arm the next sub-pattern, stagger the members and damp their drift.
void StartDive(CEntity* group, int32_t firstFrame, int32_t step) {
    group->patternStarted = 0;
    int32_t j = 0;
    for (CEntity* m : group->Members()) {
        // The counters set when each member dives: with 30 and 20, members 0, 1 and 2 start at 30,
        // 50 and 70.
        m->memberFrame = firstFrame + step * j;
        m->velocityZ = 0.0f;
        m->velocityX = m->velocityX * 0.1f;
        ++j;
    }
}

}  // namespace

void PlaceRow(CEntity* group) { PlaceRowAt(group, 5.0f, 3.0f); }

int32_t RunRowOpening(CEntity* group, int32_t arg, int32_t swayFrom, int32_t diveFrom) {
    if (group->memberFrame == 0) PlaceRow(group);
    // Advancing before the read means the phases see 1 on the first frame, never 0.
    group->memberFrame += 1;
    const int32_t t = group->memberFrame;
    if (t < swayFrom) {
        ApplySubPattern<CPatternRandomDrift>(group, arg);
    } else if (t < diveFrom) {
        if (t == swayFrom) group->patternStarted = 0;
        ApplySubPattern<CPatternSwayLaunch>(group, arg);
    }
    return t;
}

void CPatternRowScript::Apply(CEntity* group, int32_t arg) {
    const int32_t t = RunRowOpening(group, arg, 500, 750);
    if (t < 750) return;
    // The equality holds for one frame only; repeating the call would keep resetting the counters.
    if (t == 750) StartDive(group, 150, 2);
    ApplySubPattern<CPatternDiveAway>(group, arg);
}

void CPatternRowDriftDive::Apply(CEntity* group, int32_t arg) {
    if (group->memberFrame == 0) {
        CRandomGenerator& random = SharedRandom();
        // The first member starts at x from -10 to 9 and z from 0 to 9.
        const float x0 = static_cast<float>(random.Rand() % 20) - 10.0f;
        const float z0 = static_cast<float>(random.Rand() % 10);
        PlaceRowAt(group, x0, z0);
    }
    // Here the clock is read before it advances, so the drift runs for exactly 200 frames, 0 to
    // 199.
    const int32_t t = group->memberFrame;
    if (t < 200) {
        ApplySubPattern<CPatternRowDrift>(group, arg);
    } else {
        if (t == 200) StartDive(group, 30, 20);
        ApplySubPattern<CPatternDiveAway>(group, arg);
    }
    group->memberFrame += 1;
}
