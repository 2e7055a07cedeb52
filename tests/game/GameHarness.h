#pragma once

// The real game on the headless platform as the simulator runs it, on the recording device: the
// keys are the test's, the clock is manual and the message boxes are recorded. The title screen
// calls `atTitle` on its first iteration (the scene is loaded by then) and starts a game by
// holding space unless `quitAtTitle` is set.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/GameApp.h"
#include "game/ScriptedRun.h"
#include "scene/Player.h"
#include "support/TempDir.h"

namespace gametest {

// The game without sound unless asked: nothing is heard in tests.
inline CGameOptions Silent() {
    CGameOptions options;
    options.sound = false;
    return options;
}

class HeadlessGame {
public:
    explicit HeadlessGame(CGameOptions options = Silent())
        : run_(wnd::RecordingGraphicsMaker(gfx::RecordMode::Off, [this](gfx::RecordingDevice& d) { device = &d; }),
               options),
          clock(&run_.Clock()),
          windows(&run_.Windows()),
          boxes(&run_.Boxes()),
          app(&run_.App()) {
        run_.atTitle = [this] {
            ++titleIterations;
            if (titleIterations == 1 && atTitle) atTitle();
            return !quitAtTitle;
        };
        run_.atGameStart = [this] { ++gamesStarted; };
    }

    gfx::Result Create() { return app->Create(); }

    // One frame as the shell runs it: tick, drawing pass, counter step.
    gfx::Result Frame() {
        gfx::Result r = app->Tick();
        if (gfx::Failed(r)) return r;
        r = app->Render();
        app->SetFrameCounter(app->FrameCounter() + 1);
        return r;
    }

    void Hold(int key, bool held) { windows->keys.SetHeld(key, held); }
    CPlayer& Player() { return *app->Player(); }

private:
    CScriptedRun run_;

public:
    gfx::RecordingDevice* device = nullptr;
    wnd::ManualClock* clock;
    wnd::HeadlessWindowSystem* windows;
    wnd::RecordingMessageBoxes* boxes;
    CGameApp* app;

    std::function<void()> atTitle;
    bool quitAtTitle = false;
    int titleIterations = 0;
    int gamesStarted = 0;
};

// The repository's data files as a "data" directory of a scratch working directory, each a
// link, with some left out; the test runs inside it while the object lives.
class DataWithout {
public:
    explicit DataWithout(std::initializer_list<std::string> missing) : scratch_{"helixmere-game"} {
        if (!scratch_.Made()) return;
        const std::filesystem::path scratch = scratch_.Path();
        const std::filesystem::path source = std::filesystem::path(HELIXMERE_SOURCE_DIR) / "data";
        std::filesystem::create_directory(scratch / "data");
        for (const auto& entry : std::filesystem::directory_iterator(source)) {
            const std::string name = entry.path().filename().string();
            bool skip = false;
            for (const std::string& m : missing) skip = skip || m == name;
            if (!skip) std::filesystem::create_symlink(entry.path(), scratch / "data" / name);
        }
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch);
    }
    ~DataWithout() {
        std::error_code ec;
        if (!saved_.empty()) std::filesystem::current_path(saved_, ec);
    }
    DataWithout(const DataWithout&) = delete;
    DataWithout& operator=(const DataWithout&) = delete;

private:
    testsupport::TempDir scratch_;  // removed after the working directory is given back
    std::filesystem::path saved_;
};

}  // namespace gametest
