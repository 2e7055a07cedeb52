#include "SimRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include "game/GameApp.h"
#include "scene/GameContext.h"
#include "platform/window/GlGraphics.h"
#include "platform/window/HeadlessPlatform.h"
#include "platform/window/RecordingGraphics.h"
#include "platform/window/Screenshot.h"

namespace {

bool SaveShot(CGameApp& app, const std::string& file) {
    std::string error;
    if (app.GetDevice() == nullptr || !wnd::SaveBackBufferPng(*app.GetDevice(), file, &error)) {
        std::fprintf(stderr, "helixmere-sim: --shot %s: %s\n", file.c_str(),
                     error.empty() ? "no device" : error.c_str());
        return false;
    }
    return true;
}

// With --data DIR the game runs in a scratch working directory whose "data" entry points at
// DIR, so every name the game and its models use (".\data\...") resolves there.
class DataDirectory {
public:
    bool Enter(const std::string& dataDir, std::string* error) {
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::absolute(dataDir, ec);
        char pattern[] = "/tmp/helixmere-sim-XXXXXX";
        if (ec || mkdtemp(pattern) == nullptr) {
            *error = "cannot make a working directory for --data";
            return false;
        }
        scratch_ = pattern;
        std::filesystem::create_directory_symlink(target, scratch_ / "data", ec);
        if (!ec) {
            saved_ = std::filesystem::current_path(ec);
            if (!ec) std::filesystem::current_path(scratch_, ec);
        }
        if (ec) {
            *error = "cannot use " + dataDir + " as the data directory: " + ec.message();
            return false;
        }
        return true;
    }
    ~DataDirectory() {
        std::error_code ec;
        if (!saved_.empty()) std::filesystem::current_path(saved_, ec);
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);  // the link only, not DIR
    }

private:
    std::filesystem::path scratch_;
    std::filesystem::path saved_;
};

}  // namespace

int RunSimulation(const CSimOptions& givenOptions) {
    CSimOptions options = givenOptions;
    // Pictures are written where the command line meant, whatever the working directory becomes.
    for (CShotRequest& shot : options.shots) shot.file = std::filesystem::absolute(shot.file).string();
    DataDirectory dataDirectory;
    if (!options.dataDir.empty()) {
        std::string error;
        if (!dataDirectory.Enter(options.dataDir, &error)) {
            std::fprintf(stderr, "helixmere-sim: %s\n", error.c_str());
            return 1;
        }
    }

    // What the game would show in a box goes to standard error.
    wnd::HeadlessPlatform headless = wnd::MakeHeadlessPlatform(&std::cerr);
    wnd::Platform& platform = headless.platform;
    wnd::HeadlessWindowSystem* windowSystem = headless.windows;
    if (options.gl) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform.createGraphics = [] { return wnd::CreateGlGraphicsInterface(); };
    } else {
        // Nothing reads the device in a run: the trace comes from the rules alone.
        platform.createGraphics = wnd::HeadlessGraphicsMaker();
    }

    CGameOptions gameOptions;
    gameOptions.seed = options.seed;
    gameOptions.invincible = options.invincible;
    // Headless and as fast as it can: nothing is heard, so no audio device and no synthesiser.
    gameOptions.sound = false;
    CGameApp app(std::move(platform), gameOptions);

    bool ok = true;
    int64_t frame = 0;  // the frame of the run in progress
    bool gameOver = false;
    int64_t endFrames = 0;
    int32_t endScore = 0, endBest = 0;
    int titleIterations = 0;
    bool titleShotTaken = false;
    app.SetTitleObserver([&] {
        ++titleIterations;
        if (options.summary && gameOver) return false;  // one game only
        // A title picture is drawn only by an iteration that finds space up: when one is to be
        // written, space is held from the second iteration, once the first picture is shown.
        const bool shotPending = std::any_of(options.shots.begin(), options.shots.end(),
                                             [&](const CShotRequest& s) { return s.title && !titleShotTaken; });
        if (shotPending && titleIterations < 2) return true;
        if (shotPending) {
            for (const CShotRequest& shot : options.shots)
                if (shot.title) ok = SaveShot(app, shot.file) && ok;
            titleShotTaken = true;
        }
        if (options.noAutoStart && !options.keys.IsHeld(wnd::VK_SPACE, frame)) return false;
        windowSystem->keys.SetHeld(wnd::VK_SPACE, true);
        return true;
    });
    // Back to the script's keys for the frame the game starts in.
    app.SetGameStartObserver([&] {
        titleIterations = 0;
        options.keys.HoldKeys(frame, &windowSystem->keys);
    });

    if (gfx::Failed(app.Create())) return 1;

    CTraceOptions traceOptions;
    traceOptions.members = options.members;
    CTraceWriter writer;
    std::set<int64_t> shotFrames;
    options.keys.HoldKeys(0, &windowSystem->keys);
    app.SetFrameObserver([&] {
        if (options.trace) {
            writer.Clear();
            writer.BeginObject();
            writer.Field("frame", frame);
            app.WriteTrace(writer, traceOptions);
            writer.EndObject();
            std::cout << writer.Text() << '\n';
        }
        for (const CShotRequest& shot : options.shots)
            if (!shot.title && shot.frame == frame) {
                ok = SaveShot(app, shot.file) && ok;
                shotFrames.insert(frame);
            }
        ++frame;
        // A game over sets the counter to -2 in the drawing pass; the step after it makes -1.
        if (options.summary && !gameOver) {
            endScore = GameContext().score;
            endBest = BestScore();
            endFrames = frame;
            gameOver = app.FrameCounter() == -1;
        }
        if (frame >= options.frames || (options.summary && gameOver))
            windowSystem->PostMessage(app.GetWindow(), wnd::WM_CLOSE, 0, 0);
        else
            options.keys.HoldKeys(frame, &windowSystem->keys);
    });
    if (options.frames == 0) windowSystem->PostMessage(app.GetWindow(), wnd::WM_CLOSE, 0, 0);
    app.Run();
    if (options.summary) {
        std::cout << "{\"frames\":" << endFrames << ",\"score\":" << endScore << ",\"best\":" << endBest
                  << ",\"gameover\":" << (gameOver ? "true" : "false") << "}\n";
    }
    std::cout.flush();

    for (const CShotRequest& shot : options.shots) {
        if (shot.title && !titleShotTaken) {
            std::fprintf(stderr, "helixmere-sim: --shot title:%s: no title screen was shown\n", shot.file.c_str());
            ok = false;
        } else if (!shot.title && shotFrames.count(shot.frame) == 0) {
            std::fprintf(stderr, "helixmere-sim: --shot %lld:%s: the run ended before frame %lld\n",
                         static_cast<long long>(shot.frame), shot.file.c_str(), static_cast<long long>(shot.frame));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
