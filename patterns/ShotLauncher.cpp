/*
 * Fires a shooter's members as a salvo. Each frame, a member either counts its negative delay up
 * toward 0 or, at 0, is put on the shooter's position and flown from then on by the pattern that
 * fits the shooter's mode. The shooter's groupFrame decides when delays are laid out, and each
 * member's memberFrame holds its own place in the salvo.
 */
#include "patterns/ShotLauncher.h"

#include <memory>

#include "patterns/ShotBursts.h"
#include "patterns/ShotSingle.h"
#include "scene/Entity.h"

std::unique_ptr<CShotPattern> CreateBulletPattern(int32_t mode) {
    switch (static_cast<ShotId>(mode)) {
        case ShotId::Aimed: return std::make_unique<CShotAimed>();
        case ShotId::AimedFast: return std::make_unique<CShotAimedFast>();
        case ShotId::Drop: return std::make_unique<CShotDrop>();
        case ShotId::Homing: return std::make_unique<CShotHoming>();
        case ShotId::EscortSpiral: return std::make_unique<CShotEscortSpiral>();
        default: return nullptr;
    }
}

namespace {

// Frames between two bullets of a salvo, or 0 where the mode leaves the delays as they are.
int32_t LaunchSpacing(int32_t mode) {
    switch (static_cast<ShotId>(mode)) {
        case ShotId::Aimed: return 15;
        case ShotId::AimedFast: return 30;
        case ShotId::Drop: return 30;
        default: return 0;
    }
}

}  // namespace

void CShotLauncher::Init(CEntity* shooter) {
    shooter->patternStarted = 1;
    shooter->groupFrame = 0;
    const int32_t spacing = LaunchSpacing(shooter->mode);
    if (spacing == 0) return;
    int32_t k = 0;
    for (CEntity* bullet : shooter->Members()) {
        // With a spacing of 15 the counters start at 0, -15 and -30, so the third bullet leaves 30
        // frames after the first.
        bullet->memberFrame = -spacing * k;
        ++k;
    }
}

void CShotLauncher::Apply(CEntity* shooter, int32_t) {
    if (shooter->groupFrame == 0) Init(shooter);
    for (CEntity* bullet : shooter->Members()) {
        if (bullet->memberFrame < 0) {
            bullet->memberFrame += 1;
            continue;
        }
        // Only the launch asks whether the shooter is alive, so bullets already in flight carry on
        // without it.
        if (shooter->alive == 1 && bullet->memberFrame == 0) {
            bullet->alive = 1;
            bullet->X() = shooter->X();
            bullet->Y() = shooter->Y();
            bullet->Z() = shooter->Z();
        }
        const std::unique_ptr<CShotPattern> flight = CreateBulletPattern(shooter->mode);
        if (bullet->alive == 1 && flight) bullet->Accept(flight.get(), 0);
        bullet->memberFrame += 1;
    }
    // Leaving 0 keeps Init from laying the delays out again in the next frame.
    shooter->groupFrame += 1;
}

void ReleaseChildren(CEntity* member) {
    CShotLauncher launcher;
    member->Accept(&launcher, 0);
}
