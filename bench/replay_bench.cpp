// The full-stage replay as helixmere-sim runs it (`--keys tests/replay/full_stage.keys --frames
// 24000 --invincible`): the real game on the headless platform and the recording device, keys
// from the script, the title screen started with space. Loading is not timed; frames_per_second
// is the figure to compare (game frames of the run per second of the run), the median of the
// repetitions the one to quote.
//
// Each replay runs in a child process of its own: the scene's entities live until the process
// ends, so a second game in one process would not be the same run.
//
// Run from the repository root (the game reads data/ under the working directory); when data/
// is not there, the repository this file belongs to is used.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/BenchSupport.h"
#include "game/GameApp.h"
#include "platform/window/HeadlessPlatform.h"
#include "platform/window/KeyScript.h"

namespace {

constexpr int64_t kReplayFrames = 24000;


// One loaded game that plays the replay when Play() is called, with the simulator's observers.
class ReplayGame {
public:
    ReplayGame(const wnd::KeyScript& script, int64_t frames) : script_(script), frames_(frames) {
        wnd::HeadlessPlatform headless = wnd::MakeHeadlessPlatform(nullptr);
        windows_ = headless.windows;
        headless.platform.createGraphics = wnd::RecordingGraphicsMaker(gfx::RecordMode::Off);  // as helixmere-sim runs
        app_ = std::make_unique<CGameApp>(std::move(headless.platform), benchsupport::BenchGameOptions());
        app_->SetTitleObserver([this] {
            windows_->keys.SetHeld(wnd::VK_SPACE, true);
            return true;
        });
        app_->SetGameStartObserver([this] { script_.HoldKeys(frame_, &windows_->keys); });
        app_->SetFrameObserver([this] {
            ++frame_;
            if (frame_ >= frames_) windows_->PostMessage(app_->GetWindow(), wnd::WM_CLOSE, 0, 0);
            else script_.HoldKeys(frame_, &windows_->keys);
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
    int64_t frame_ = 0;
    wnd::HeadlessWindowSystem* windows_ = nullptr;
    std::unique_ptr<CGameApp> app_;
    bool loaded_ = false;
};

// What a child reports: the frames it played, the seconds they took (negative: no load) and
// the processor seconds they used.
struct ReplayResult {
    int64_t frames = 0;
    double seconds = -1;
    double cpuSeconds = 0;
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Loads and plays one replay in a child process.
bool RunReplayInChild(const wnd::KeyScript& script, ReplayResult* result) {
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
        ReplayResult played;
        ReplayGame game(script, kReplayFrames);
        if (game.Loaded()) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessCpuSeconds();
            played.frames = game.Play();
            played.cpuSeconds = ProcessCpuSeconds() - cpuStart;
            played.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const bool written = write(fds[1], &played, sizeof played) == static_cast<ssize_t>(sizeof played);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    const bool read_ = read(fds[0], result, sizeof *result) == static_cast<ssize_t>(sizeof *result);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return read_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_FullStageReplay(benchmark::State& state) {
    std::string error;
    wnd::KeyScript script;
    if (!benchsupport::EnterDataRoot()) {
        state.SkipWithError("no data/ directory: run from the repository root");
        return;
    }
    if (!benchsupport::ReadReplayKeys(&script, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int64_t played = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        ReplayResult result;
        if (!RunReplayInChild(script, &result)) {
            state.SkipWithError("the replay process failed");
            return;
        }
        if (result.seconds < 0) {
            state.SkipWithError("the game did not load");
            return;
        }
        if (result.frames != kReplayFrames) {
            state.SkipWithError("the replay ended early");
            return;
        }
        state.SetIterationTime(result.seconds);
        played += result.frames;
        seconds += result.seconds;
        cpuSeconds += result.cpuSeconds;
    }
    state.counters["frames_per_second"] = static_cast<double>(played) / seconds;
    // The same per processor second: steadier on a busy machine.
    state.counters["frames_per_cpu_second"] = static_cast<double>(played) / cpuSeconds;
}
// One replay per iteration and a few repetitions: the median is the figure.
BENCHMARK(BM_FullStageReplay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

}  // namespace
