#pragma once

// What the game benchmarks share: running from the repository root (the data files and the
// replay are found from there), the full-stage replay's keys, and the options every benchmarked
// game runs with.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/GameApp.h"
#include "platform/window/KeyScript.h"
#include "platform/window/RecordedRun.h"

namespace benchsupport {

// Moves into the repository root unless the working directory already holds data/.
inline bool EnterDataRoot() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists("data/mm.x", ec)) return true;
    const fs::path root = fs::path(__FILE__).parent_path().parent_path();
    if (fs::exists(root / "data" / "mm.x", ec)) {
        fs::current_path(root, ec);
        return !ec;
    }
    return false;
}

inline bool ReadReplayKeys(wnd::KeyScript* script, std::string* error) {
    std::ifstream in("tests/replay/full_stage.keys", std::ios::binary);
    if (!in) {
        *error = "cannot read tests/replay/full_stage.keys";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The script is a recorded run: its seed and frame-count lines are taken out first.
    wnd::RecordHeader header;
    std::string keys;
    if (wnd::SplitRecordHeader(text.str(), &header, &keys, error) && wnd::KeyScript::Parse(keys, script, error))
        return true;
    *error = "tests/replay/full_stage.keys: " + *error;
    return false;
}

// Seed 1, invincible (a game over would send long runs back to the title), silent.
inline CGameOptions BenchGameOptions() {
    CGameOptions options;
    options.seed = 1;
    options.invincible = true;
    options.sound = false;
    return options;
}

}  // namespace benchsupport
