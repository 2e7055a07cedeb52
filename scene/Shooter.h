#pragma once

// An entity with four lists of pre-built shots and the weapon state: the base of the player's
// ship. Shots are never created during play; a weapon takes the first shot of its list that is
// not alive. The lists do not own their shots: every shot lives until the process ends.

#include <cstdint>
#include <vector>

#include "scene/Entity.h"

class CPlayerCommand;

class CShooter : public CEntity {
public:
    CShooter() = default;
    CShooter(const CShooter&) = delete;

    const std::vector<CEntity*>& Members() override;
    void CopyMembers(std::vector<CEntity*>& out) override;
    // A shooter ignores patterns.
    void Accept(CCommand* command, int32_t arg) override;
    // Main shots only; the player's version covers all four lists.
    gfx::Result RestoreVolatile(gfx::Device* device) override;
    gfx::Result ReleaseVolatile() override;
    // Destroys every shot's frame tree and effects, then the ship's own.
    gfx::Result ReleaseContent() override;

    // Adds `count` shots loaded from the file to the list the count selects: flag 1 gives
    // formations on the main list; 20 main shots, 18 twin shots, 16 wide shots, 200 bomb
    // missiles (from hx001.x .. hx005.x, 40 each, the given file ignored); any other count adds
    // nothing. Shots of one file share one loaded model. Returns 0, or kCouldNotLoadMedia at
    // the first file that cannot be loaded (shots added before stay).
    gfx::Result Populate(gfx::Device* device, const char* fileName, int32_t count, int32_t asFormations);

    const std::vector<CEntity*>& TwinShots() const { return twinShots; }
    const std::vector<CEntity*>& WideShots() const { return wideShots; }
    const std::vector<CEntity*>& BombMissiles() const { return bombMissiles; }

    // Runs one weapon command on this shooter.
    void ApplyCommand(CPlayerCommand* command, int32_t arg);

    // Draws the ship's running hit sparks and explosion; sets playerHitPoints to the game-over
    // marker when the last explosion sprite stops during this draw. Returns 1.
    int32_t RenderEffects(gfx::Device* device, const gfx::Matrix* matrix);
    // Releases the device buffers of the ship's own effects. Returns 1.
    int32_t ReleaseEffectsVolatile();

    std::vector<CEntity*> members;  // main shots
    std::vector<CEntity*> twinShots;
    std::vector<CEntity*> wideShots;
    std::vector<CEntity*> bombMissiles;
    float bombGauge = 0;    // 0 .. 500
    int32_t shotLevel = 0;  // 0, 1 or 2
    int32_t fireHeld = 0;   // the fire key was down in the previous frame
    int32_t bombing = 0;    // a bomb is in progress
    int32_t playerHitPoints = 0;

protected:
    // Rebuilds the device meshes of the shots' frame trees (a tree shared by several shots
    // once), then runs each shot's own RestoreVolatile.
    static void RestoreShots(gfx::Device* device, const std::vector<CEntity*>& shots);
    // Releases the device meshes of the shots' frame trees.
    static void ReleaseShots(const std::vector<CEntity*>& shots);
};

// playerHitPoints once the ship's explosion has finished: the game is over.
constexpr int32_t kGameOverMarker = -100000;

// Draws the alive main shots and every main shot's sparks. Nothing when the shooter's
// memberDepth is 0. Returns 1.
int32_t RenderMainShots(gfx::Device* device, const gfx::Matrix* matrix, CShooter* shooter);
// The same for the twin shots, the wide shots and the bomb missiles. Returns 1.
int32_t RenderOtherShots(gfx::Device* device, const gfx::Matrix* matrix, CShooter* shooter);
