#pragma once

// The record of every game as it is played, kept in memory in the --record format (seed, rules
// version, key spans, frame count), and the record of the game that set the best score. Both
// texts are reserved for a whole run up front and swapped, never copied, so steady play
// allocates nothing. Header-only, as the game program is.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "game/RulesVersion.h"
#include "platform/window/RecordedRun.h"

class CRunRecords {
public:
    CRunRecords() {
        current_.reserve(wnd::kRecordLimit);
        best_.reserve(wnd::kRecordLimit);
    }

    // A game starts from `seed` while the best score is `bestScore`.
    void GameStarted(uint32_t seed, int32_t bestScore) {
        recorder_.emplace(&current_, seed, kRulesVersion);
        bestBefore_ = bestScore;
    }
    // The keys game frame `frame` (from 0) saw.
    void Frame(int64_t frame, const std::array<bool, 6>& held) {
        if (recorder_) recorder_->Frame(frame, held);
    }
    // The game ended with `bestScore` as the best: a record that raised it becomes the best run.
    void GameOver(int32_t bestScore) {
        if (!recorder_) return;
        recorder_->Finish();
        recorder_.reset();
        if (bestScore > bestBefore_) {
            std::swap(current_, best_);
            bestRunScore_ = bestScore;
        }
    }
    bool Recording() const { return recorder_.has_value(); }

    // The best score's record; empty until a game over has set a best score.
    const std::string& Best() const { return best_; }
    int32_t BestRunScore() const { return bestRunScore_; }

private:
    std::string current_, best_;
    std::optional<wnd::KeyScriptRecorder> recorder_;
    int32_t bestBefore_ = 0;
    int32_t bestRunScore_ = 0;
};
