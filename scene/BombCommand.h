#pragma once

// The bomb: the ship's phase is its clock; while a bomb is in progress it drains the gauge and
// launches one missile a frame, from the band of 40 missiles that the clock selects (a new
// model every 300 frames), until the clock passes 1500.

#include "scene/PlayerCommand.h"

class CBombCommand : public CPlayerCommand {
public:
    void Apply(CShooter* shooter, int32_t arg) override;
};

// The index of the first missile of the band the bomb clock selects: 0, 40, 80, 120 or 160.
int32_t MissileBandStart(int32_t bombClock);
