#include "patterns/PatternBossCentrePart.h"

#include <vector>

#include "patterns/PatternFinalBossPart.h"
#include "patterns/PatternPartSpray.h"
#include "patterns/PatternPartVolley.h"
#include "scene/AnimatedEntity.h"
#include "scene/Random.h"

namespace {

constexpr FinalBossPartLayout kCentrePart = {0.0f, 0.0f, 25.0f, -10.5f, 10.5f, 5.0f, 13.0f, true};
constexpr size_t kFirstVolleyBullet = 256;

void HideBullets(const std::vector<CEntity*>& members, size_t from, size_t to) {
    for (size_t i = from; i < to && i < members.size(); ++i) members[i]->alive = 0;
}

void RunVolleyGun(CAnimatedEntity* part, const std::vector<CEntity*>& members) {
    if (part->alive == 1 && part->groupFrame == 0 && part->phase != 2) {
        if (SharedRandom().Rand() % 2 == 0) {
            part->patternStarted = 0;
            part->mode = 1;
        }
        part->groupFrame = 200;
    }
    if (part->groupFrame > 0) {
        if (part->mode == 1 && part->alive == 1) {
            CPatternPartVolley volley;
            part->Accept(&volley, 0);
        } else {
            HideBullets(members, kFirstVolleyBullet, members.size());
        }
        part->groupFrame -= 1;
    }
}

void RunSprayGun(CAnimatedEntity* part, const std::vector<CEntity*>& members) {
    if (part->alive == 1 && part->volleyTimer == 0 && part->phase != 2) {
        if (SharedRandom().Rand() % 2 == 0) {
            part->patternStarted = 0;
            part->volleyTimer = 500;
        } else {
            part->volleyTimer = 200;
        }
    }
    if (part->volleyTimer > 0) {
        if (part->alive == 1) {
            CPatternPartSpray spray;
            part->Accept(&spray, 0);
        } else {
            HideBullets(members, 0, kFirstVolleyBullet);
        }
        part->volleyTimer -= 1;
    }
}

}  // namespace

void CPatternBossCentrePart::Apply(CEntity* entity, int32_t) {
    CAnimatedEntity* part = AsBossPart(entity);
    if (part == nullptr) return;
    BeginPartFrame(part, kCentrePart);
    const int32_t c = part->memberFrame;
    if (c < 200) {
        part->morphEnabled = 0;
        part->SetAnimationTime(0.0f);
    } else if (c < 580) {
        part->morphEnabled = 0;
        part->SetAnimationTime(0.0f);
        part->MoveBy(0.0f, 0.0f, -0.05f);
    } else if (c < 680) {
        part->morphEnabled = 0;
        part->SetAnimationTime(static_cast<float>((c - 580) / 5));
    } else {
        const std::vector<CEntity*>& members = part->Members();
        RunVolleyGun(part, members);
        RunSprayGun(part, members);
    }
    part->memberFrame += 1;
}
