#pragma once

// The patterns' process-wide state: the final boss's shared wander velocity
// (SharedWanderVelocity, PatternFinalBossPart.h), defined in PatternState.cpp. Every other
// pattern keeps its state in entity fields. game/ProcessState.h resets this together with the
// state of the other layers.

class PatternState {
public:
    PatternState() = delete;

    // Back to the state at process start: the wander velocity at (0, 0).
    static void Reset();
};
