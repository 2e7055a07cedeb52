/*
 * Turns directions on the x-z plane into headings and headings into rotations, with 3.14 and 6.28
 * as the half and full turn throughout.
 */
#include "patterns/FaceAlong.h"

#include <cmath>

#include "platform/graphics/MathUtil.h"
#include "scene/Entity.h"

float FaceAlongHeading(float dx, float dz) {
    const float d = dx == 0.0f ? 0.0001f : dx;
    const float t = dz / d;
    float theta;
    if (d <= 0.0f) {
        // The half-turn is added in double precision, after the arc tangent.
        theta = static_cast<float>(std::atan(static_cast<double>(t)) + static_cast<double>(3.14f));
    } else {
        theta = static_cast<float>(std::atan(static_cast<double>(t)));
        if (theta < 0.0f) theta = theta + 6.28f;
    }
    return theta;
}

float TurnToward(float a, float theta, float step) {
    // From a = 0.1 to theta = 6.0 the gap of 5.9 exceeds a half-turn, so a step of 0.2 goes down
    // to -0.1 and wraps to 6.18.
    const bool turnUp = theta > a ? theta - a < 3.14f : !(a - theta < 3.14f);
    if (turnUp) {
        a = a + step;
        if (a > 6.28f) a = a - 6.28f;
    } else {
        a = a - step;
        if (a < 0.0f) a = a + 6.28f;
    }
    return a;
}

void FaceAlong(CEntity* entity, float dx, float dz) {
    const float theta = FaceAlongHeading(dx, dz);
    gfx::MatrixRotationY(&entity->transform, -(theta + 1.57f));
}
