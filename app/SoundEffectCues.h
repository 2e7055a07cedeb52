#pragma once

// The sound_effects setting: the three clips played at the moments of play they belong to, seen
// from outside the rules. The game program tells it when a game has started and hands it the
// player after each frame; it compares with the frame before and plays the start clip when a
// game starts, the hit clip when the player's hit points start to drop (a contact costs hit
// points on every frame it lasts: one clip for the run of such frames) and the move clip when a
// bomb is launched. Nothing of the game is changed, so a run's trace is the same with or without it.
// Header-only, as the game program is.

#include <cstdint>

#include "scene/Player.h"
#include "sound/SoundSystem.h"

class CSoundEffectCues {
public:
    // Hit points at or below this mark a finished game, not a hit.
    static constexpr int32_t kGameOverHitPoints = -100000;

    explicit CSoundEffectCues(CSoundSystem* sound) : sound_(sound) {}

    void GameStarted(const CPlayer* player) {
        Play(sound_ ? sound_->startEffect.get() : nullptr);
        dropping_ = false;
        Remember(player);
    }

    void FrameDone(const CPlayer* player) {
        if (player == nullptr || !known_) return Remember(player);
        const bool dropped = player->playerHitPoints < hitPoints_ && player->playerHitPoints > kGameOverHitPoints;
        if (dropped && !dropping_) Play(sound_ ? sound_->hitEffect.get() : nullptr);
        dropping_ = dropped;
        if (player->bombing != 0 && bombing_ == 0) Play(sound_ ? sound_->moveEffect.get() : nullptr);
        Remember(player);
    }

private:
    void Play(audio::Segment* clip) {
        if (sound_ != nullptr && clip != nullptr) sound_->StartSegment(clip, 0);
    }
    void Remember(const CPlayer* player) {
        known_ = player != nullptr;
        if (!known_) return;
        hitPoints_ = player->playerHitPoints;
        bombing_ = player->bombing;
    }

    CSoundSystem* sound_;
    bool known_ = false;
    int32_t hitPoints_ = 0;
    int32_t bombing_ = 0;
    bool dropping_ = false;
};
