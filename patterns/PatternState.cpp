/*
 * Keeps the shared velocity in a function-local static, built on first use; Reset assigns over it,
 * so references stay valid.
 */
#include "patterns/PatternState.h"

#include "patterns/PatternFinalBossPart.h"

FinalBossWanderVelocity& SharedWanderVelocity() {
    static FinalBossWanderVelocity velocity;
    return velocity;
}

void PatternState::Reset() { SharedWanderVelocity() = FinalBossWanderVelocity{}; }
