#include <cstddef>

#include "patterns/PatternFinalBossPart.h"
#include "patterns/PatternFinalBossSteps.h"
#include "scene/AnimatedEntity.h"

namespace {

constexpr int32_t kSwingFrames = 350;
constexpr size_t kParts = 3;

// A gun of the part is in the middle of a cycle.
bool GunBusy(CEntity* m) {
    if (m->groupFrame > 0) return true;
    const CAnimatedEntity* part = AsBossPart(m);
    return part != nullptr && part->volleyTimer > 0;
}

// The attack countdown of one part: held at its start while a gun is busy, else counting down
// to the end of the attack, after which the part wanders for good (-1).
void StepSwing(CAnimatedEntity* part, bool idle) {
    if (idle || part->swingTimer == -1) {
        if (part->swingTimer == 0) {
            part->swingTimer = kSwingFrames;
            part->phase = 2;
        } else {
            part->swingTimer -= 1;
            if (part->swingTimer <= 0) {
                part->swingTimer = -1;
                part->phase = 1;
            }
        }
    } else {
        part->swingTimer = kSwingFrames;
        part->phase = 2;
    }
}

}  // namespace

void CoordinateFinalBossAttack(const std::vector<CEntity*>& members) {
    bool idle = true;
    for (size_t i = 0; i < kParts && i < members.size(); ++i) {
        if (GunBusy(members[i])) idle = false;
    }
    for (size_t i = 0; i < kParts && i < members.size(); ++i) {
        if (CAnimatedEntity* part = AsBossPart(members[i])) StepSwing(part, idle);
    }
    // The dasher: its countdown to the ram runs only while every gun is idle.
    for (size_t i = kParts; i < members.size(); ++i) {
        CEntity* m = members[i];
        if (idle) {
            m->groupFrame -= 1;
        } else {
            m->groupFrame = kSwingFrames;
            m->phase = 2;
        }
    }
}
