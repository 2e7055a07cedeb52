/*
 * Gives the animated boss parts their common frame start, the blend arithmetic of the attack flash
 * and the coin toss for their guns. A part's phase steers it: from 1 up it wanders, and at 2 it
 * also flashes and its guns are not re-armed.
 */
#include "patterns/PatternFinalBossPart.h"

#include <cmath>

#include "scene/AnimatedEntity.h"
#include "scene/Random.h"

float FlashBlend(int32_t swingTimer, bool centre) {
    int32_t t = swingTimer;
    // At 268 the sine is about 0.014, so the second key mesh gets nearly all the weight.
    if (centre && !(100 < swingTimer && swingTimer < 265)) t = 268;
    const float angle = static_cast<float>(440 - t) * 0.018181818f;
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

// The sign of s picks the first or third mesh to mix with the second: -0.25 gives 0, 0.75, 0.25,
// 0.
void FlashWeights(float s, float weights[4]) {
    if (s > 0.0f) {
        weights[0] = s;
        weights[1] = 1.0f - s;
        weights[2] = 0.0f;
    } else {
        const float a = std::fabs(s);
        weights[0] = 0.0f;
        weights[1] = 1.0f - a;
        weights[2] = a;
    }
    weights[3] = 0.0f;
}

void BeginPartFrame(CAnimatedEntity* part, const FinalBossPartLayout& layout) {
    if (part->patternStarted == 0) {
        part->patternStarted = 1;
        part->alive = 1;
        part->groupFrame = 0;
        if (layout.centre) part->volleyTimer = 0;
        part->ResetPose();
        part->MoveBy(layout.startX, layout.startY, layout.startZ);
        part->memberFrame = 0;
    }
    part->morphEnabled = 0;

    if (part->phase >= 1 && part->alive == 1) {
        part->SetAnimationTime(50.0f);
        gfx::Matrix w;
        part->GetWorldMatrix(&w);
        const float x = w.m[3][0] + part->velocityX;
        // With maxX = 0.5, x = 0.4 and velocity 0.15, the step would reach 0.55, so the velocity
        // becomes -0.015 and the part moves to 0.385.
        if (x > layout.maxX || x < layout.minX) part->velocityX *= -0.1f;
        const float z = w.m[3][2] + part->velocityZ;
        if (z > layout.maxZ || z < layout.minZ) part->velocityZ *= -0.1f;
        part->MoveBy(part->velocityX, 0.0f, part->velocityZ);
    }

    if (part->phase == 2) {
        part->morphEnabled = 1;
        FlashWeights(FlashBlend(part->swingTimer, layout.centre), part->morphWeights);
    }
}

CAnimatedEntity* AsBossPart(CEntity* entity) { return dynamic_cast<CAnimatedEntity*>(entity); }

void ArmGun(CAnimatedEntity* part, int32_t& timer, bool setMode, int32_t headsFrames, int32_t tailsFrames) {
    // Only a timer of exactly 0 leads to a toss.
    if (part->alive != 1 || timer != 0 || part->phase == 2) return;
    if (SharedRandom().Rand() % 2 == 0) {
        // BeginPartFrame reads this flag too: if it is still 0 on the next frame, the part returns
        // to its start position.
        part->patternStarted = 0;
        if (setMode) part->mode = 1;
        timer = headsFrames;
    } else {
        timer = tailsFrames;
    }
}
