#include <cstddef>

#include "patterns/PatternFinalBossSteps.h"
#include "patterns/ShotBossSteps.h"
#include "scene/Entity.h"
#include "scene/Random.h"

namespace {

constexpr size_t kDasher = 3;
constexpr size_t kCentre = 2;

// Starts every idle burst of the part around its position, each 10 frames after the one before.
void BurstAround(CEntity* part, size_t index) {
    const gfx::Matrix w = PartWorld(part);
    int32_t k = 0;
    for (const auto& sprite : part->destroyEffects) {
        if (sprite->frame == -1) {
            CRandomGenerator& random = SharedRandom();
            float dx;
            if (index == kCentre) {
                dx = static_cast<float>(random.Rand() % 25 - 10);
            } else {
                dx = static_cast<float>(random.Rand() % 15 - 5);
            }
            const float dz = static_cast<float>(random.Rand() % 13 - 3);
            sprite->Start(w, dx, 1.5f, dz);
            sprite->frame = -10 * k;
        }
        ++k;
    }
}

}  // namespace

void DestroyFinalBoss(const std::vector<CEntity*>& members) {
    if (members.size() > kDasher) members[kDasher]->alive = 0;
    for (size_t i = 0; i < kDasher && i < members.size(); ++i) {
        CEntity* part = members[i];
        BurstAround(part, i);
        part->running = 0;
        part->alive = 0;
        // The part leaves play with everything it holds: its segments and bullets would
        // otherwise stay alive (the side parts place their segments every frame), and the
        // formation would never stop running.
        for (CEntity* held : part->Members()) held->alive = 0;
    }
}
