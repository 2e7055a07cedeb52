/*
 * Advances the boss's frame count, draws a common wander velocity on wander frames, runs each
 * member's own pattern and sums their hit points. Attack and destruction are decided after the
 * member loop, so the phases they set reach the member patterns on the next frame.
 */
#include "patterns/PatternFinalBoss.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "scene/GameContext.h"
#include "patterns/PatternBossCentrePart.h"
#include "patterns/PatternBossDasher.h"
#include "patterns/PatternBossLeftPart.h"
#include "patterns/PatternBossRightPart.h"
#include "patterns/PatternFinalBossPart.h"
#include "patterns/PatternFinalBossSteps.h"
#include "scene/Entity.h"
#include "scene/Random.h"

namespace {

constexpr int32_t kMembers = 4;
constexpr int32_t kAttackBelow = 175000;

// True at frames 800, 900, 1000 and so on.
bool IsWanderFrame(int32_t t) { return t >= 800 && t % 100 == 0; }

}  // namespace

std::unique_ptr<CPattern> CreateFinalBossMemberPattern(int32_t index) {
    switch (index) {
        case 0: return std::make_unique<CPatternBossLeftPart>();
        case 1: return std::make_unique<CPatternBossRightPart>();
        case 2: return std::make_unique<CPatternBossCentrePart>();
        case 3: return std::make_unique<CPatternBossDasher>();
        default: return nullptr;
    }
}

void CPatternFinalBoss::Apply(CEntity* group, int32_t) {
    if (group->patternStarted == 0) {
        group->patternStarted = 1;
        group->memberFrame = 0;
    }
    group->memberFrame += 1;
    const int32_t t = group->memberFrame;
    const bool wander = IsWanderFrame(t);

    FinalBossWanderVelocity& velocity = SharedWanderVelocity();
    if (wander) {
        // x lies between -0.20 and 0.19, z between -0.10 and 0.09.
        velocity.x = static_cast<float>(SharedRandom().Rand() % 40 - 20) * 0.01f;
        velocity.z = static_cast<float>(SharedRandom().Rand() % 20 - 10) * 0.01f;
    }

    const std::vector<CEntity*>& members = group->Members();
    // A shorter list is accepted; a missing member simply adds nothing to the strength.
    const int32_t count = std::min<int32_t>(kMembers, static_cast<int32_t>(members.size()));
    int32_t strength = 0;
    for (int32_t i = 0; i < count; ++i) {
        CEntity* m = members[static_cast<size_t>(i)];
        strength += m->hitPoints;
        if (wander) {
            // An attack (phase 2) is not broken off by a wander frame, though the velocity is
            // still replaced.
            if (m->phase != 2) m->phase = 1;
            m->velocityX = velocity.x;
            m->velocityZ = velocity.z;
        }
        // The pattern object lives for one frame only, so lasting state has to be kept in the
        // entity.
        const std::unique_ptr<CPattern> pattern = CreateFinalBossMemberPattern(i);
        m->Accept(pattern.get(), 0);
    }

    if (strength < kAttackBelow) CoordinateFinalBossAttack(members);
    // At a strength of 160000 both steps run, the attack first.
    if (strength < kFinalBossDestroyedBelow) DestroyFinalBoss(members);
    GameContext().bossStrength = strength;
}
