/*
 * Runs one frame of the fire key: the key state updates the gauge and shot level, a press or hold
 * launches one free shot from the member list, and then the alive shots move on. The key state
 * stays in the ship's fireHeld, which the pair weapons read along with shotLevel, so their result
 * depends on whether they are applied before or after this command.
 */
#include "scene/MainShotCommand.h"

#include "platform/window/KeyState.h"
#include "scene/Shooter.h"

namespace {

constexpr float kPressCharge = 2.5f;
constexpr float kHoldDrain = 0.5f;
constexpr float kGaugeFull = 500.0f;
constexpr float kGaugeAfterLevelUp = 10.0f;
constexpr float kMainShotStep = 0.8f;

void FireMainShot(CShooter* shooter) {
    for (CEntity* shot : shooter->Members()) {
        if (shot->alive == 0) {
            shot->alive = 1;
            shot->transform = shooter->transform;
            return;
        }
    }
}

}  // namespace

void CMainShotCommand::Apply(CShooter* shooter, int32_t) {
    const bool fireDown = (keys_.GetAsyncKeyState(wnd::VK_SHIFT) & wnd::kKeyHeld) != 0;
    if (!fireDown) {
        shooter->fireHeld = 0;
    } else {
        // fireHeld still has the previous frame's state here, so 0 means a new press. At gauge 498
        // and level 1 a press gives 500.5, which becomes level 2 with the gauge at 10; exactly 500
        // does not raise the level.
        if (shooter->fireHeld == 0) {
            shooter->bombGauge += kPressCharge;
            if (shooter->bombGauge > kGaugeFull) {
                if (shooter->shotLevel < 2) {
                    shooter->bombGauge = kGaugeAfterLevelUp;
                    shooter->shotLevel += 1;
                } else {
                    shooter->bombGauge = kGaugeFull;
                }
            }
        } else {
            DrainGauge(shooter, kHoldDrain);
        }
        shooter->fireHeld = 1;
        FireMainShot(shooter);
    }
    for (CEntity* shot : shooter->Members()) {
        if (shot->alive != 1) continue;
        // Tested before the step, so a shot at 15.9 still moves to 16.7 and is retired one frame
        // later.
        if (shot->Z() <= kShotFarDepth) {
            shot->Z() += kMainShotStep;
            shot->hitMatrix = &shot->transform;
        } else {
            RetireShot(shot);
        }
    }
}
