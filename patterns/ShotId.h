#pragma once

// The bullet behaviours a shooter's mode selects for its bullets (CShotLauncher): the values
// are the mode numbers the stage data gives its shooters.

#include <cstdint>

enum class ShotId : int32_t {
    None = 0,            // no flight behaviour
    Aimed = 3,           // CShotAimed, 15 frames apart
    AimedFast = 302,     // CShotAimedFast, 30 frames apart
    Drop = 4,            // CShotDrop, 30 frames apart
    Homing = 5,          // CShotHoming
    EscortSpiral = 900,  // CShotEscortSpiral
};

// The mode number a shooter carries for this behaviour.
constexpr int32_t ModeOf(ShotId id) { return static_cast<int32_t>(id); }
