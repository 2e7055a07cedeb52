#include "SimRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>

#include "game/GameApp.h"
#include "game/ScriptedRun.h"
#include "scene/GameContext.h"
#include "platform/window/GlGraphics.h"
#include "platform/window/Screenshot.h"
#include "text/LoadAhead.h"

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

    // The data files are read on worker threads while the device starts and the scene loads.
    auto loadAhead = std::make_unique<CLoadAhead>(CLoadAhead::DataFolder());

    if (options.gl) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CGameOptions gameOptions;
    gameOptions.seed = options.seed;
    gameOptions.invincible = options.invincible;
    // Headless and as fast as it can: nothing is heard, so no audio device and no synthesiser.
    gameOptions.sound = false;
    // Nothing reads the device in a run without --gl: the trace comes from the rules alone. What
    // the game would show in a box goes to standard error.
    CScriptedRun run(options.gl ? CScriptedRun::GraphicsMaker([] { return wnd::CreateGlGraphicsInterface(); })
                                : wnd::HeadlessGraphicsMaker(),
                     gameOptions, &std::cerr);
    CGameApp& app = run.App();
    run.script = &options.keys;
    run.frames = options.frames;

    bool ok = true;
    bool gameOver = false;
    int64_t endFrames = 0;
    int32_t endScore = 0, endBest = 0;
    bool titleShotTaken = false;
    // A title picture is drawn only by an iteration that finds space up: when one is to be
    // written, space waits for the second iteration, once the first picture is shown.
    run.waitForTitlePicture =
        std::any_of(options.shots.begin(), options.shots.end(), [](const CShotRequest& s) { return s.title; });
    run.atTitle = [&] {
        if (options.summary && gameOver) return false;  // one game only
        if (run.waitForTitlePicture) {
            for (const CShotRequest& shot : options.shots)
                if (shot.title) ok = SaveShot(app, shot.file) && ok;
            titleShotTaken = true;
            run.waitForTitlePicture = false;
        }
        return !options.noAutoStart || options.keys.IsHeld(wnd::VK_SPACE, run.Frame());
    };

    const bool created = gfx::Succeeded(run.Create());
    loadAhead.reset();
    if (!created) return 1;

    CTraceOptions traceOptions;
    traceOptions.members = options.members;
    CTraceWriter writer;
    std::set<int64_t> shotFrames;
    run.afterFrame = [&](int64_t frame) {
        if (options.trace) std::cout << app.TraceLine(writer, frame, traceOptions) << '\n';
        for (const CShotRequest& shot : options.shots)
            if (!shot.title && shot.frame == frame) {
                ok = SaveShot(app, shot.file) && ok;
                shotFrames.insert(frame);
            }
        // A game over sets the counter to -2 in the drawing pass; the step after it makes -1.
        if (options.summary && !gameOver) {
            endScore = GameContext().score;
            endBest = BestScore();
            endFrames = frame + 1;
            gameOver = app.FrameCounter() == -1;
            if (gameOver) run.Stop();
        }
    };
    run.Play();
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
