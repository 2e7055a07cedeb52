/*
 * Drives one run of bullets from a clock derived from the part's groupFrame, which this code reads
 * but does not change. A cleared patternStarted gathers the bullets at the part; after that each
 * phase moves them by the part's velocity, until they receive a velocity of their own.
 */
#include "patterns/ShotBarrage.h"

#include <cmath>

#include "patterns/ShotBossSteps.h"
#include "scene/Entity.h"

void CShotBarrage::Apply(CEntity* part, int32_t) {
    const std::span<CEntity* const> bullets = RingRun(part->Members(), 12);
    // The world position is read once and serves both as the starting point and as the origin of
    // the aim.
    const gfx::Matrix w = PartWorld(part);
    const float wx = w.m[3][0], wy = w.m[3][1], wz = w.m[3][2];

    if (part->patternStarted == 0) {
        part->patternStarted = 1;
        int32_t k = 0;
        for (CEntity* b : bullets) {
            b->alive = 0;
            b->memberFrame = 0;
            b->X() = wx;
            b->Y() = wy;
            b->Z() = wz + 1.5f;
            // Neighbours stand 30 degrees apart, counted from the part's own heading.
            b->orbitAngle = static_cast<float>(k) * kRingStep + part->orbitAngle;
            b->orbitRadius = 0.25f;
            for (const auto& sprite : b->destroyEffects) sprite->ResetToIdle();
            ++k;
        }
    }

    // Turns the countdown into elapsed time: groupFrame 400 gives 0, the release, and 320 gives
    // 80, the aim.
    const int32_t t = 400 - part->groupFrame;
    for (CEntity* b : bullets) {
        const float x0 = b->X(), z0 = b->Z();
        if (t < 40) {
            // Spread on an ellipse flattened in z, carried along with the part.
            if (t == 0) b->alive = 1;
            b->orbitCos = static_cast<float>(std::cos(static_cast<double>(b->orbitAngle)));
            b->orbitSin = static_cast<float>(std::sin(static_cast<double>(b->orbitAngle)));
            TurnTowardKeepingPlace(b, b->orbitAngle);
            // Over forty frames orbitRadius falls from 0.25 to 0.05 and its steps add up to about
            // 6.1, so the ring ends about 6.1 wide of the centre in x and 3.05 in z.
            b->X() = x0 + part->velocityX + b->orbitCos * b->orbitRadius;
            b->Z() = z0 + part->velocityZ + b->orbitSin * b->orbitRadius * 0.5f;
            b->orbitRadius -= 0.005f;
        } else if (t < 80) {
            b->orbitAngle = part->orbitAngle;
            FaceAsKeepingPlace(b, part);
            b->X() = x0 + part->velocityX;
            b->Z() = z0 + part->velocityZ;
        } else {
            if (t == 80) {
                // One aim for all: from the part's centre to the player.
                AimAtPlayer(wx, wz, 1.0, &b->velocityX, &b->velocityZ);
            }
            // The part's velocity no longer counts from here; with one velocity for all, the ring
            // keeps its shape in flight.
            b->X() = x0 + b->velocityX;
            b->Z() = z0 + b->velocityZ;
        }
        if (b->Z() < -15.0f) b->alive = 0;
        b->memberFrame += 1;
    }
}
