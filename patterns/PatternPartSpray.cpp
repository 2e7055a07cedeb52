#include "patterns/PatternPartSpray.h"

#include <algorithm>
#include <span>

#include "patterns/MemberMotion.h"
#include "patterns/ShotBossSteps.h"
#include "scene/Entity.h"
#include "scene/Random.h"

namespace {

constexpr size_t kSprayBullets = 256;

// Launch point and sideways speed of bullet i next to the part at (wx, wz). Within a group of
// eight the points step inward and back toward the part and the sideways speed falls.
void Launch(CEntity* b, int32_t i, float wx, float wz) {
    const int32_t r = i % 8;
    const int32_t h = r / 2;
    const float jitter = static_cast<float>(SharedRandom().Rand() % 20 - 10) * 0.01f;
    const float fh = static_cast<float>(h);
    if (i % 2 == 0) {
        if (r == 0) {
            b->X() = wx + 4.1f;
            b->Z() = wz - 7.75f;
        } else {
            b->X() = wx + 4.25f - fh * 1.1f;
            b->Z() = wz - 7.25f + fh * 0.75f;
        }
        b->velocityX = jitter + 0.15f - fh * 0.05f;
    } else {
        if (r == 1) {
            b->X() = wx - 4.1f;
            b->Z() = wz - 7.75f;
        } else {
            b->X() = wx - 4.25f + fh * 1.1f;
            b->Z() = wz - 7.25f + fh * 0.75f;
        }
        b->velocityX = jitter + fh * 0.05f - 0.15f;
    }
}

}  // namespace

void CPatternPartSpray::Apply(CEntity* part, int32_t) {
    const std::vector<CEntity*>& members = part->Members();
    const std::span<CEntity* const> bullets(members.data(), std::min(members.size(), kSprayBullets));

    StaggerOnce(part, bullets, 3, 2);

    const gfx::Matrix w = PartWorld(part);
    int32_t i = 0;
    for (CEntity* b : bullets) {
        const int32_t index = i++;
        b->memberFrame += 1;
        const int32_t c = b->memberFrame;
        if (c < 0) continue;
        // The first pair's counters start at 0 and are 1 by now: it never fires (intended).
        if (c == 0) {
            b->alive = 1;
            Launch(b, index, w.m[3][0], w.m[3][2]);
            b->Y() = w.m[3][1] + 2.0f;
            b->velocityZ = -0.25f;
        } else if (c >= 5) {
            FlyInside(b, 18.0f, 16.0f);
        }
    }
}
