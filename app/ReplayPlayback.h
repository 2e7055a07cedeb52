#pragma once

// Watching a recorded run in the window (--replay): the title screen is left at once, as the
// player left it, and every frame of the one game reads the record's keys, so the same seed and
// keys draw the same pictures. The run ends at its frame count (or its game over); after it, the
// title screen waits and no game starts. Header-only, as the game program is.

#include <cstdint>
#include <utility>

#include "game/RunRecord.h"
#include "platform/window/KeyState.h"

class CReplayPlayback {
public:
    explicit CReplayPlayback(CRunRecord record) : record_(std::move(record)) {}

    // The seed the run was played with (1, the simulator's default, for a plain key script).
    uint32_t Seed() const { return record_.header.seed.value_or(1); }
    // Whether a title screen now starts the run's game: only the first one.
    bool StartsGame() const { return !started_; }
    void GameStarted() { started_ = true; }
    // The record's keys for game frame `frame`.
    void HoldKeys(int64_t frame, wnd::ScriptedKeySource* keys) const { record_.keys.HoldKeys(frame, keys); }
    // After `played` frames of the game: the record has no more (a plain script without a frame
    // count lasts until the game over).
    bool Over(int64_t played) const { return record_.header.frames && played >= *record_.header.frames; }

private:
    CRunRecord record_;
    bool started_ = false;
};
