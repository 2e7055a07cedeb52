/*
 * Drives one side part from its memberFrame counter: an approach, a hold, an unfolding and then
 * the lasting gun phase, with BeginPartFrame run first on each call. During and after the
 * unfolding, the part's members are placed afresh every frame from its world matrix, so they
 * follow the part without keeping motion of their own. The layout's side factor mirrors x, which
 * lets one timeline serve both parts.
 */
#include "patterns/PatternFinalBossSidePart.h"

#include <vector>

#include "patterns/ShotBarrage.h"
#include "scene/AnimatedEntity.h"

namespace {

constexpr int32_t kSegments = 10;

// x of segment k: the inner five step outward from the part, the outer five step back.
float SegmentX(const SidePartLayout& layout, float wx, int32_t k) {
    // With side = 1, segments 0 to 4 stand 0 to 2.0 from the part, and segments 5 to 9 run from
    // 1.1 down to -0.9.
    const float step = 0.5f * static_cast<float>(k);
    if (k < 5) return wx + layout.side * step;
    return static_cast<float>(static_cast<double>(wx) + layout.side * 3.6 - layout.side * step);
}

void PlaceSegment(CEntity* segment, const SidePartLayout& layout, const gfx::Matrix& w, int32_t k, float sweep) {
    segment->alive = 1;
    segment->X() = SegmentX(layout, w.m[3][0], k);
    segment->Y() = -10.0f;
    segment->Z() = w.m[3][2] - layout.segmentStep * static_cast<float>(k) + sweep;
}

// How far the outer segments have swung forward at this point of the attack countdown.
float Sweep(int32_t swingTimer) {
    // Rises from 0 at timer 350 to 8.75 at 175, then falls back to 0 at timer 0, so both branches
    // meet without a jump.
    if (swingTimer >= 175) return static_cast<float>(350 - swingTimer) * 0.05f;
    return 8.75f - static_cast<float>(175 - swingTimer) * 0.05f;
}

void RunGunCycle(CAnimatedEntity* part, const std::vector<CEntity*>& members) {
    RunGun<CShotBarrage>(part, part->groupFrame, true, 400, 200, [&] {
        for (CEntity* m : members) m->alive = 0;
    });
}

}  // namespace

void ApplySidePart(CAnimatedEntity* part, const SidePartLayout& layout) {
    BeginPartFrame(part, layout.part);
    const std::vector<CEntity*>& members = part->Members();
    const int32_t c = part->memberFrame;
    if (c < 280) {
        part->morphEnabled = 0;
        part->SetAnimationTime(0.0f);
        part->MoveBy(layout.approachX, 0.0f, -0.05f);
    } else if (c < 580) {
        part->morphEnabled = 0;
        part->SetAnimationTime(0.0f);
    } else if (c < 680) {
        // Unfolding; a segment appears every 10 frames.
        part->morphEnabled = 0;
        part->SetAnimationTime(static_cast<float>((c - 580) / 5));
        gfx::Matrix w;
        part->GetWorldMatrix(&w);
        // Gives 1 at frame 580 and 10 at frame 670; the size check covers a part with fewer
        // members.
        const int32_t shown = (c - 570) / 10;
        for (int32_t k = 0; k < shown && k < static_cast<int32_t>(members.size()); ++k) {
            PlaceSegment(members[static_cast<size_t>(k)], layout, w, k, 0.0f);
        }
    } else {
        gfx::Matrix w;
        part->GetWorldMatrix(&w);
        for (int32_t k = 0; k < kSegments && k < static_cast<int32_t>(members.size()); ++k) {
            const float sweep = (part->phase == 2 && k >= 5) ? Sweep(part->swingTimer) : 0.0f;
            PlaceSegment(members[static_cast<size_t>(k)], layout, w, k, sweep);
        }
        // Runs after the placement, which sets alive to 1 every frame, so a clearing by the
        // callback is not undone until the next frame.
        RunGunCycle(part, members);
    }
    part->memberFrame += 1;
}
