#pragma once

// What the game benchmarks share: running from the repository root (the data files and the
// replay are found from there), the full-stage replay's keys, and the options every benchmarked
// game runs with.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

#include "game/GameApp.h"
#include "platform/window/HeadlessPlatform.h"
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

// Reads a key script (a path from the repository root).
inline bool ReadKeys(const std::string& path, wnd::KeyScript* script, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The script may be a recorded run: its seed and frame-count lines are taken out first.
    wnd::RecordHeader header;
    std::string keys;
    if (wnd::SplitRecordHeader(text.str(), &header, &keys, error) && wnd::KeyScript::Parse(keys, script, error))
        return true;
    *error = path + ": " + *error;
    return false;
}

// Enters the data root and reads the key script; false, with the benchmark skipped and the
// reason given, when either fails.
template <class State>
bool ReadScriptOrSkip(State& state, const std::string& path, wnd::KeyScript* script) {
    std::string error;
    if (!EnterDataRoot())
        error = "no data/ directory: run from the repository root";
    else if (!ReadKeys(path, script, &error) && error.empty())
        error = "cannot read " + path;
    if (error.empty()) return true;
    state.SkipWithError(error.c_str());
    return false;
}

inline bool ReadReplayKeys(wnd::KeyScript* script, std::string* error) {
    return ReadKeys("tests/replay/full_stage.keys", script, error);
}

// Seed 1, invincible (a game over would send long runs back to the title), silent.
inline CGameOptions BenchGameOptions() {
    CGameOptions options;
    options.seed = 1;
    options.invincible = true;
    options.sound = false;
    return options;
}

// One loaded game on the headless platform and the headless device, as helixmere-sim runs it,
// that plays a key script when Play() is called: space held at the title, the script's keys
// from the game start, `frames` game frames. `onFrame` (when set) is called after each frame
// with the number of the frame just played.
class ScriptedGame {
public:
    ScriptedGame(const wnd::KeyScript& script, int64_t frames, std::function<void(int64_t)> onFrame = {})
        : script_(script), frames_(frames), onFrame_(std::move(onFrame)) {
        wnd::HeadlessPlatform headless = wnd::MakeHeadlessPlatform(nullptr);
        windows_ = headless.windows;
        headless.platform.createGraphics = wnd::HeadlessGraphicsMaker();
        app_ = std::make_unique<CGameApp>(std::move(headless.platform), BenchGameOptions());
        app_->SetTitleObserver([this] {
            windows_->keys.SetHeld(wnd::VK_SPACE, true);
            return true;
        });
        app_->SetGameStartObserver([this] { script_.HoldKeys(frame_, &windows_->keys); });
        app_->SetFrameObserver([this] {
            if (onFrame_) onFrame_(frame_);
            ++frame_;
            if (frame_ >= frames_)
                windows_->PostMessage(app_->GetWindow(), wnd::WM_CLOSE, 0, 0);
            else
                script_.HoldKeys(frame_, &windows_->keys);
        });
        loaded_ = gfx::Succeeded(app_->Create());
    }

    bool Loaded() const { return loaded_; }
    // Plays the run; returns the number of game frames played.
    int64_t Play() {
        script_.HoldKeys(0, &windows_->keys);
        app_->Run();
        return frame_;
    }

private:
    const wnd::KeyScript& script_;
    int64_t frames_;
    std::function<void(int64_t)> onFrame_;
    int64_t frame_ = 0;
    wnd::HeadlessWindowSystem* windows_ = nullptr;
    std::unique_ptr<CGameApp> app_;
    bool loaded_ = false;
};

// Runs `work` in a child process and hands back what it returned. The scene's entities live
// until the process ends, so each game of a benchmark runs in a process of its own.
template <class Result>
bool RunInChild(const std::function<Result()>& work, Result* result) {
    static_assert(std::is_trivially_copyable_v<Result>);
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        const Result done = work();
        const bool written = write(fds[1], &done, sizeof done) == static_cast<ssize_t>(sizeof done);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    const bool got = read(fds[0], result, sizeof *result) == static_cast<ssize_t>(sizeof *result);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace benchsupport
