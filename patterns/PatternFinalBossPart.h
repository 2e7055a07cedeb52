#pragma once

// The frame step that the three animated parts of the final boss share: the start step, the
// wander in the part's box with the velocity the boss gave it, and the key-mesh flash of an
// attack. Each part's own timeline follows it.

#include <cstdint>

#include "scene/AnimatedEntity.h"

class CEntity;

struct FinalBossPartLayout {
    // Where the part starts, as a move from the reset pose.
    float startX, startY, startZ;
    // The box the part wanders in; a velocity that would take it out is reversed and damped.
    float minX, maxX, minZ, maxZ;
    // The centre part holds its attack blend near its second key mesh outside the middle of
    // the countdown.
    bool centre;
};

// The wander velocity that all parts take in a wander frame; drawn by the boss and kept for the
// whole process (patterns/PatternState.h).
struct FinalBossWanderVelocity {
    float x = 0;
    float z = 0;
};
FinalBossWanderVelocity& SharedWanderVelocity();

// The attack blend of a countdown value: s = sin((440 - T) * 0.018181818).
float FlashBlend(int32_t swingTimer, bool centre);
// Key-mesh weights of a blend value; the first three always add up to 1, the fourth is 0.
void FlashWeights(float s, float weights[4]);

// Steps 1 to 4 of every part frame: start step, key-mesh drawing off, wander, attack flash.
void BeginPartFrame(CAnimatedEntity* part, const FinalBossPartLayout& layout);

// The coin toss that arms one of a part's guns: when the part is alive, outside the destruction
// phase and the gun's `timer` has run out, heads re-arms the gun's pattern (and, with `setMode`,
// selects the gun by mode 1) for `headsFrames`, tails leaves it idle for `tailsFrames`.
void ArmGun(CAnimatedEntity* part, int32_t& timer, bool setMode, int32_t headsFrames, int32_t tailsFrames);

// One frame of a part's gun: armed as ArmGun arms it, then while `timer` runs the gun pattern
// fires when the part is alive (and, for a gun selected by mode, its mode is 1), else `hide`
// hides the gun's bullets; the timer counts down.
template <class Gun, class Hide>
void RunGun(CAnimatedEntity* part, int32_t& timer, bool byMode, int32_t headsFrames, int32_t tailsFrames, Hide hide) {
    ArmGun(part, timer, byMode, headsFrames, tailsFrames);
    if (timer <= 0) return;
    if ((!byMode || part->mode == 1) && part->alive == 1) {
        Gun gun;
        part->Accept(&gun, 0);
    } else {
        hide();
    }
    timer -= 1;
}

// The animated part behind a member of the boss, or null for an entity that is not animated.
CAnimatedEntity* AsBossPart(CEntity* entity);
