/*
 * Gives RunWeaveStep a start and a per-frame move for members taken two by two. Init stores each
 * member's swing centre, and Move reads it back to steer the sideways velocity.
 */
#include "patterns/PatternPairWeave.h"

#include "patterns/MemberMotion.h"
#include "patterns/WeaveStep.h"
#include "scene/Entity.h"
#include "scene/Random.h"

namespace {

// The x a pair swings about, kept in orbitCos.
float& SwingCentreX(CEntity* m) { return m->orbitCos; }

void Init(const std::vector<CEntity*>& members) {
    int32_t r = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        const bool even = i % 2 == 0;
        // One draw per pair, at its even member.
        if (even) r = SharedRandom().Rand() % 12;
        m->memberFrame = -10 * static_cast<int32_t>(i / 2);
        m->X() = even ? static_cast<float>(r) - 12.0f : static_cast<float>(r);
        m->Z() = 15.0f;
        m->velocityX = even ? 0.2f : -0.2f;
        m->velocityZ = -0.15f;
        SwingCentreX(m) = 0.2f;
    }
}

void Move(CEntity* m, int32_t) {
    // The pull has constant size and flips sign at the centre, so a member overshoots and swings
    // back.
    m->velocityX = m->X() < SwingCentreX(m) ? m->velocityX + 0.02f : m->velocityX - 0.02f;
    MoveByVelocity(m);
}

constexpr WeaveRule kRule{WeaveRule::Trigger::StartedFlag, 0, true, Init, Move};

}  // namespace

void CPatternPairWeave::Apply(CEntity* group, int32_t) { RunWeaveStep(group, kRule); }
