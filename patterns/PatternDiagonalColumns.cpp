/*
 * Supplies the layout and the motion that RunWeaveStep uses for the group. Even members start on
 * the right and odd ones on the left with opposite x velocities, so the two halves mirror each
 * other.
 */
#include "patterns/PatternDiagonalColumns.h"

#include "patterns/WeaveStep.h"
#include "platform/graphics/MathUtil.h"
#include "scene/Entity.h"

namespace {

void Init(const std::vector<CEntity*>& members) {
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        const bool even = i % 2 == 0;
        const int32_t k = static_cast<int32_t>(i / 2);
        m->memberFrame = 0;
        // A column of four pairs, then a row at z = 14 reaching outward.
        if (k < 4) {
            m->X() = even ? 13.0f : -13.0f;
            // Pairs 0 to 3 stand at z = 14, 17, 20 and 23.
            m->Z() = 14.0f + static_cast<float>(3 * k);
        } else {
            // Pair 4 stands at x = 16 and -16, pair 5 at 19 and -19.
            m->X() = even ? 13.0f + static_cast<float>(3 * (k - 3)) : -13.0f - static_cast<float>(3 * (k - 3));
            m->Z() = 14.0f;
        }
        m->velocityX = even ? -0.15f : 0.15f;
        m->velocityZ = -0.25f;
        m->orbitAngle = even ? 3.925f : 5.495f;  // fixed heading
    }
}

void Move(CEntity* m, int32_t) {
    // Saved first and set again after the rotation is written into the transform.
    const float x0 = m->X(), z0 = m->Z();
    gfx::MatrixRotationY(&m->transform, m->orbitAngle);
    m->X() = x0 + m->velocityX;
    m->Z() = z0 + m->velocityZ;
}

constexpr WeaveRule kRule{WeaveRule::Trigger::Clock, 0, false, Init, Move};

}  // namespace

void CPatternDiagonalColumns::Apply(CEntity* group, int32_t) { RunWeaveStep(group, kRule); }
