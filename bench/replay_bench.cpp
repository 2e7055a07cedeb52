// The simulator's speed on two 24,000-frame key scripts, played as helixmere-sim plays them
// (`--keys FILE --frames 24000 --invincible`): the real game on the headless platform and the
// headless device, the title screen started with space. Loading is not timed.
//
// - FullStage: tests/replay/full_stage.keys.
// - HeavyFire: bench/heavy_fire.keys (fire tapped every other frame, weaving, a bomb tried every
//   50 frames); its frames from 9,000 on are the ending, with only the ending's formation in
//   play, and give the cost of an empty frame.
//
// frames_per_second of the `_median` line is the figure (frames_per_cpu_second is steadier on
// a busy machine), empty_frame_us the mean time of one ending frame; the `goal_` counters are
// the figures aimed at. Each replay runs in a child process of its own.
//
// Run from the repository root (the game reads data/ under the working directory); when data/
// is not there, the repository this file belongs to is used.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "bench/BenchSupport.h"

namespace {

constexpr int64_t kReplayFrames = 24000;
constexpr int64_t kEndingFrom = 9000;  // heavy fire: only the ending's formation from here on

// What a child reports: the frames it played, the seconds they took (negative: no load), the
// processor seconds they used and the seconds of the ending frames.
struct ReplayResult {
    int64_t frames = 0;
    double seconds = -1;
    double cpuSeconds = 0;
    double endingSeconds = 0;
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

ReplayResult PlayOnce(const wnd::KeyScript& script) {
    using Clock = std::chrono::steady_clock;
    ReplayResult played;
    Clock::time_point frameEnd{};
    benchsupport::ScriptedGame game(script, kReplayFrames, [&](int64_t frame) {
        const Clock::time_point now = Clock::now();
        if (frame > kEndingFrom) played.endingSeconds += std::chrono::duration<double>(now - frameEnd).count();
        frameEnd = now;
    });
    if (!game.Loaded()) return played;
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuSeconds();
    played.frames = game.Play();
    played.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    played.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return played;
}

void Replay(benchmark::State& state, const std::string& keys, double goalFramesPerSecond, bool ending) {
    wnd::KeyScript script;
    if (!benchsupport::ReadScriptOrSkip(state, keys, &script)) return;
    int64_t played = 0;
    double seconds = 0, cpuSeconds = 0, endingSeconds = 0;
    for (auto _ : state) {
        ReplayResult result;
        if (!benchsupport::RunInChild<ReplayResult>([&] { return PlayOnce(script); }, &result)) {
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
        endingSeconds += result.endingSeconds;
    }
    state.counters["frames_per_second"] = static_cast<double>(played) / seconds;
    // The same per processor second: steadier on a busy machine.
    state.counters["frames_per_cpu_second"] = static_cast<double>(played) / cpuSeconds;
    state.counters["goal_frames_per_second"] = goalFramesPerSecond;
    if (ending) {
        const double endingFrames = static_cast<double>(state.iterations()) * (kReplayFrames - 1 - kEndingFrom);
        state.counters["empty_frame_us"] = endingSeconds * 1e6 / endingFrames;
        state.counters["goal_empty_frame_us"] = 10;
    }
}

void BM_FullStageReplay(benchmark::State& state) { Replay(state, "tests/replay/full_stage.keys", 40000, false); }
void BM_HeavyFireReplay(benchmark::State& state) { Replay(state, "bench/heavy_fire.keys", 20000, true); }

// One replay per iteration and a few repetitions: the median is the figure.
BENCHMARK(BM_FullStageReplay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_HeavyFireReplay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

}  // namespace
