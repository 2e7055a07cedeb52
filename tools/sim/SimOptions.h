#pragma once

// The simulator's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/KeyScript.h"
#include "platform/window/RecordedRun.h"

struct CShotRequest {
    bool title = false;  // the title screen's picture
    int64_t frame = 0;   // otherwise: this game frame
    std::string file;
};

struct CSimOptions {
    std::string dataDir;
    int64_t frames = 0;
    wnd::KeyScript keys;
    // A recorded run's seed and length, used unless --seed and --frames are given.
    wnd::RecordHeader recorded;
    uint32_t seed = 1;
    bool trace = false;
    std::vector<int> members;
    bool gl = false;
    std::vector<CShotRequest> shots;
    bool noAutoStart = false;
    bool invincible = false;
    // Ends the run at its first game over and prints the one line of its outcome.
    bool summary = false;
    bool rulesVersion = false;
    // A recorded run of other rules: the reason, for the exit status of its own (3).
    std::string otherRules;
    bool help = false;
    bool version = false;
};

extern const char* const kSimUsage;

// False, with the reason in *error, on an unknown flag, a missing or bad value, or a rule
// broken (--shot without --gl).
bool ParseSimOptions(int argc, const char* const* argv, CSimOptions* options, std::string* error);
