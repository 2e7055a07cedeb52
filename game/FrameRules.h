#pragma once

// The numbers of the rules that run inside the drawing pass (game/FrameRules.cpp); the replay
// tests check the whole stage against the same numbers.

#include <cstdint>

#include "patterns/PatternFinalBoss.h"

namespace framerules {

// Below this strength the final boss is beaten.
inline constexpr int32_t kBossThreshold = kFinalBossDestroyedBelow;
// Frames of the stage-end bonus after the final boss is beaten, and its points per frame.
inline constexpr int32_t kBonusFrames = 220;
inline constexpr int32_t kBonusPerFrame = 50;
inline constexpr int32_t kEndingStart = -6;
inline constexpr int32_t kEndingEntry = -5;
inline constexpr int32_t kGameOver = -2;
// Exclusive bounds of the boss warning notice.
inline constexpr int32_t kWarningFrom = 5250;
inline constexpr int32_t kWarningUntil = 5450;

}  // namespace framerules
