/*
 * Once the counter reaches 0, rebuilds the entity's matrix each frame from a stored angle and
 * size: rotate, scale the diagonal, then put x and z back. The flag patternStarted is shared with
 * the radial burst, so the two starts have to hand it over in order.
 */
#include "patterns/PatternSpinPulse.h"

#include "patterns/MemberMotion.h"
#include "patterns/ShotBursts.h"
#include "platform/graphics/MathUtil.h"
#include "scene/Entity.h"

void CPatternSpinPulse::Init(CEntity* e) {
    e->patternStarted = 1;
    e->groupFrame = 0;
    e->orbitAngle = 0.0f;
    e->orbitSin = 1.0f;
    e->orbitCos = 0.03f;
}

void CPatternSpinPulse::Apply(CEntity* e, int32_t) {
    if (e->patternStarted == 0) Init(e);
    const float x0 = e->X(), z0 = e->Z();
    if (e->memberFrame >= 0) {
        // The spin step is added in double precision.
        e->orbitAngle = static_cast<float>(static_cast<double>(e->orbitAngle) + static_cast<double>(0.0942f));
        if (e->orbitAngle > 6.28f) e->orbitAngle = e->orbitAngle - 6.28f;
        gfx::MatrixRotationY(&e->transform, -e->orbitAngle);

        float& scale = e->orbitSin;
        float& step = e->orbitCos;
        scale = scale + step;
        if (e->memberFrame <= 600) {
            // Between the limits the step keeps its sign: from 1.0 the size grows for 17 frames to
            // 1.51, then shrinks until it is below 0.75.
            if (scale > 1.5f) {
                step = -0.03f;
            } else if (scale < 0.75f) {
                step = 0.03f;
            }
        } else {
            step = -0.03f;
            if (scale < 0.0f) e->alive = 0;
        }
        // Only the diagonal is scaled, so the spinning model stretches unevenly.
        for (int i = 0; i < 3; ++i) e->transform.m[i][i] = e->transform.m[i][i] * scale;

        e->X() = x0;
        e->Z() = z0;
        if (e->memberFrame > 129 && e->memberDepth > 0) {
            // Cleared after this call's own Init check, so the burst performs its start and sets
            // the flag again; left at 0, it would make Init reset the size on the next call.
            if (e->memberFrame == 130) e->patternStarted = 0;
            ApplyPattern<CShotRadialBurst>(e, 0);
        }
    }
    e->memberFrame += 1;
}
