/*
 * Runs one boss part through a script clocked by memberFrame: wait, approach, unfold, then fire.
 * The two guns share the part's member list but split it at index 256 and keep separate clocks, so
 * neither hides the other's bullets.
 */
#include "patterns/PatternBossCentrePart.h"

#include <vector>

#include "patterns/PatternFinalBossPart.h"
#include "patterns/PatternPartSpray.h"
#include "patterns/PatternPartVolley.h"
#include "scene/AnimatedEntity.h"

namespace {

constexpr FinalBossPartLayout kCentrePart = {0.0f, 0.0f, 25.0f, -10.5f, 10.5f, 5.0f, 13.0f, true};
constexpr size_t kFirstVolleyBullet = 256;

void HideBullets(const std::vector<CEntity*>& members, size_t from, size_t to) {
    // The second bound keeps a list shorter than the range from being overrun.
    for (size_t i = from; i < to && i < members.size(); ++i) members[i]->alive = 0;
}

void RunVolleyGun(CAnimatedEntity* part, const std::vector<CEntity*>& members) {
    RunGun<CPatternPartVolley>(part, part->groupFrame, true, 200, 200,
                               [&] { HideBullets(members, kFirstVolleyBullet, members.size()); });
}

void RunSprayGun(CAnimatedEntity* part, const std::vector<CEntity*>& members) {
    RunGun<CPatternPartSpray>(part, part->volleyTimer, false, 500, 200,
                              [&] { HideBullets(members, 0, kFirstVolleyBullet); });
}

}  // namespace

void CPatternBossCentrePart::Apply(CEntity* entity, int32_t) {
    CAnimatedEntity* part = AsBossPart(entity);
    // Leaves before the clock advances, so other entities stay untouched.
    if (part == nullptr) return;
    BeginPartFrame(part, kCentrePart);
    const int32_t c = part->memberFrame;
    if (c < 200) {
        part->morphEnabled = 0;
        part->SetAnimationTime(0.0f);
    } else if (c < 580) {
        part->morphEnabled = 0;
        part->SetAnimationTime(0.0f);
        // Over the 380 frames from 200 to 579 this adds up to 19 units toward negative z.
        part->MoveBy(0.0f, 0.0f, -0.05f);
    } else if (c < 680) {
        part->morphEnabled = 0;
        // Integer division holds each animation time for five frames: c = 587 gives 1, and the
        // last frame, 679, gives 19.
        part->SetAnimationTime(static_cast<float>((c - 580) / 5));
    } else {
        const std::vector<CEntity*>& members = part->Members();
        RunVolleyGun(part, members);
        RunSprayGun(part, members);
    }
    part->memberFrame += 1;
}
