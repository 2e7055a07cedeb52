#include "patterns/PatternPartVolley.h"

#include <algorithm>
#include <span>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "patterns/MemberMotion.h"
#include "patterns/ShotBossSteps.h"
#include "scene/Entity.h"

namespace {

constexpr size_t kFirstVolleyBullet = 256;

// Launch point of chevron place r (0 to 5) relative to the part at (wx, wy, wz): the tip of
// the chevron points to the far side.
void PlaceInChevron(CEntity* b, int32_t r, float wx, float wy, float wz) {
    if (r < 3) {
        b->X() = wx - 0.5f + static_cast<float>(r - 3) * 1.6f;
    } else {
        b->X() = wx + 0.5f + static_cast<float>(r - 2) * 1.6f;
    }
    b->Y() = wy + 1.75f;
    const int32_t back = static_cast<int32_t>(std::trunc(static_cast<double>(r) - 2.5));
    b->Z() = wz - 0.5f - static_cast<float>(std::abs(back));
}

// The outer bullets spread fastest; all drift toward the far side and rise.
void Spread(CEntity* b, int32_t r) {
    if (r < 3) {
        b->X() = b->X() + static_cast<float>(r - 3) * 0.018f;
        b->Z() = b->Z() + static_cast<float>(3 - r) * 0.024f;
    } else {
        b->X() = b->X() + static_cast<float>(r - 2) * 0.018f;
        b->Z() = b->Z() + static_cast<float>(r - 2) * 0.024f;
    }
    b->Y() = b->Y() + 0.05f;
}

}  // namespace

void CPatternPartVolley::Apply(CEntity* part, int32_t) {
    // A part with 256 members or fewer has no volley bullets.
    const std::vector<CEntity*>& members = part->Members();
    const size_t first = std::min(members.size(), kFirstVolleyBullet);
    const std::span<CEntity* const> bullets(members.data() + first, members.size() - first);

    StaggerOnce(part, bullets, 20, 6);

    const gfx::Matrix w = PartWorld(part);
    int32_t j = 0;
    for (CEntity* b : bullets) {
        const int32_t r = j % 6;
        ++j;
        b->memberFrame += 1;
        const int32_t c = b->memberFrame;
        if (c < 0) continue;
        // The first chevron's counters start at 0 and are 1 by now: it never fires (intended).
        if (c == 0) {
            b->alive = 1;
            PlaceInChevron(b, r, w.m[3][0], w.m[3][1], w.m[3][2]);
        } else if (c < 50) {
            Spread(b, r);
        } else {
            // Until the aim at 55 a bullet keeps the velocity of its previous flight.
            if (c == 55) AimAtPlayer(b->X(), b->Z(), 2.0, &b->velocityX, &b->velocityZ);
            FlyInside(b, 22.0f, 20.0f);
        }
    }
}
