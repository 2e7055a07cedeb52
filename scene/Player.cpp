/*
 * Lets a command act on the ship and passes restore and release on to its four shot lists.
 */
#include "scene/Player.h"

#include "scene/Command.h"

void CPlayer::Accept(CCommand* command, int32_t arg) { command->Apply(this, arg); }

gfx::Result CPlayer::RestoreVolatile(gfx::Device* device) {
    // With memberDepth 0 no shot list is restored, which still counts as success.
    if (memberDepth == 0) return gfx::kOk;
    RestoreShots(device, Members());
    RestoreShots(device, TwinShots());
    RestoreShots(device, WideShots());
    RestoreShots(device, BombMissiles());
    return gfx::kOk;
}

gfx::Result CPlayer::ReleaseVolatile() {
    ReleaseShots(Members());
    ReleaseShots(TwinShots());
    ReleaseShots(WideShots());
    ReleaseShots(BombMissiles());
    return gfx::kOk;
}
