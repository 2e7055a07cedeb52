#pragma once

// The stage: a fixed schedule of frame counts at which the next formation of the formation list
// enters, two cursors into that list (one for the tick, which sets `running`, one for the
// drawing pass, which sets `alive`), and the player. It drives the running formations with
// their patterns, draws the alive ones, resets them at a game start, resolves hits and releases
// the formations' device resources.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Device.h"

class CEntity;
class CPlayer;

// A shot in flight, where it is (hits move no shot), whether it is still in play (only hits
// take it out while they are resolved) and the score of a hit by its list.
struct CLiveShot {
    CEntity* shot;
    const gfx::Matrix* at;
    float x, z;
    int32_t score;
    bool inPlay;
};

class CStageTimeline {
public:
    CStageTimeline();
    virtual ~CStageTimeline();
    CStageTimeline(const CStageTimeline&) = delete;
    CStageTimeline& operator=(const CStageTimeline&) = delete;

    // True when a formation enters at this frame count: one of the stage table's entry counts.
    static bool IsScheduled(int32_t frameCounter);

    // Tick: at 0 the running cursor goes back to the first formation, at any other scheduled
    // count it moves one on; the formation at the cursor becomes running. It never walks past
    // the end of a short list.
    void ActivateDue(int32_t frameCounter);
    // Tick: applies the pattern of each running formation (its id is its index).
    void ApplyFormationPatterns();
    // Drawing pass: the same schedule with the alive cursor; the formation at the cursor and
    // its direct members become alive.
    void ShowDue(int32_t frameCounter);
    void DrawFormations(gfx::Device* device, const gfx::Matrix* matrix);
    // Game start: both cursors on the first formation.
    void ResetCursors();
    // Game start: every formation idle with full hit points, its members reset.
    void ResetStage();

    // Hits of the player's shots and of the player against the formation's members, and theirs.
    void ResolveHits(CEntity* formation);
    // The tick's hit step: for each formation of the list in turn, it stops running when no
    // member is alive, then its hits are resolved. The same as ResolveHits formation by
    // formation, with the live shots gathered once: nothing in between moves a shot, and a
    // shot a hit takes out of play stays out.
    void ResolveStageHits();
    // True if any member is alive, looking into members that have members of their own.
    static bool AnyMemberAlive(CEntity* formation);
    // Box test of a shot against a target and its consequences (damage, sparks, destruction).
    bool ShotHits(CEntity* shot, CEntity* target);
    // Box test of the player against a target and its consequences (cost, sparks, destruction).
    bool PlayerHits(CEntity* target);
    // The same with the target's position on x and z already known.
    bool PlayerHitsBox(CEntity* target, float x, float z);

    void ReleaseFormationsVolatile();
    void ReleaseFormationsContent();
    // Destroys the frame trees of the prototypes that Populate loaded (animated ones excepted).
    void ReleaseFormationFrames();

    gfx::Device* device = nullptr;  // not owned
    std::unique_ptr<CPlayer> player;
    size_t runningCursor = 0;  // index into the formation list
    size_t aliveCursor = 0;
    // The shots ResolveHits gathers, the same in bands of x and the ones inside a box, kept so
    // that a frame allocates nothing.
    std::vector<CLiveShot> liveShots;
    std::vector<uint32_t> liveShotsByX;
    std::vector<uint32_t> shotsInBox;

private:
    static void StepCursor(size_t& cursor, int32_t frameCounter);
};
