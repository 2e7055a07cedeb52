#pragma once

// Tests that start as in a fresh process: every piece of process-wide state (patterns/ProcessState.h)
// back to its state at start before each case. The reset runs when the fixture is built, before
// its members are: a game the fixture holds is constructed on the fresh state.

#include <gtest/gtest.h>

#include <cstdint>

#include "patterns/ProcessState.h"

namespace testsupport {

// How many times the tests reset the process state; objects kept across cases (the one loaded
// game of a test program) compare it to know that their scene is gone.
inline uint64_t& ProcessResets() {
    static uint64_t resets = 0;
    return resets;
}

// The one way tests reset the process state.
inline void ResetProcess() {
    ProcessState::Reset();
    ++ProcessResets();
}

class FreshProcessTest : public ::testing::Test {
protected:
    FreshProcessTest() { ResetProcess(); }
};

}  // namespace testsupport
