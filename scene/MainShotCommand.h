#pragma once

// The fire key, the bomb gauge with the shot level, and the main shots that fly straight ahead.

#include "scene/PlayerCommand.h"

namespace wnd {
class KeySource;
}

class CMainShotCommand : public CPlayerCommand {
public:
    // The fire key (Shift) is read from `keys` when the command is applied.
    explicit CMainShotCommand(wnd::KeySource& keys) : keys_(keys) {}

    // A new press charges the gauge by 2.5, holding drains it by 0.5; while the key is down one
    // free main shot leaves the ship each frame. Every alive main shot then moves 0.8 ahead.
    void Apply(CShooter* shooter, int32_t arg) override;

private:
    wnd::KeySource& keys_;
};
