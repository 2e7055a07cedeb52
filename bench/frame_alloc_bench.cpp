// Heap allocations in steady frames: the full-stage script played as helixmere-sim plays it, with
// every operator new of this program counted over game frames 3,100–3,999 (formations in play)
// and 6,000–6,899 (the boss fight). The goal is 0 in both; `allocations_steady` and
// `allocations_boss` are the figures. The heavy-fire script (bench/heavy_fire.keys) is counted
// over the same frames.
//
// Run from the repository root (the game reads data/ under the working directory); when data/
// is not there, the repository this file belongs to is used.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/BenchSupport.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Every allocation of the program goes through these (aligned forms are not used by the game).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int64_t kFrames = 6900;
constexpr int64_t kSteadyFrom = 3100, kSteadyTo = 4000;  // [from, to)
constexpr int64_t kBossFrom = 6000, kBossTo = 6900;

struct Counts {
    bool loaded = false;
    uint64_t steady = 0;
    uint64_t boss = 0;
};

Counts CountFrames(const wnd::KeyScript& script) {
    Counts counts;
    uint64_t at = 0;
    // Called after frame `frame`: the window of the next frame opens or closes here.
    benchsupport::ScriptedGame game(script, kFrames, [&](int64_t frame) {
        const int64_t next = frame + 1;
        if (next == kSteadyFrom || next == kBossFrom) {
            at = allocations.load();
            counting = true;
        } else if (next == kSteadyTo || next == kBossTo) {
            counting = false;
            (next == kSteadyTo ? counts.steady : counts.boss) = allocations.load() - at;
        }
    });
    if (!game.Loaded()) return counts;
    counts.loaded = true;
    game.Play();
    counting = false;
    return counts;
}

void Count(benchmark::State& state, const std::string& keys) {
    wnd::KeyScript script;
    if (!benchsupport::ReadScriptOrSkip(state, keys, &script)) return;
    Counts counts;
    for (auto _ : state) {
        if (!benchsupport::RunInChild<Counts>([&] { return CountFrames(script); }, &counts) || !counts.loaded) {
            state.SkipWithError("the game did not load or its process failed");
            return;
        }
    }
    state.counters["allocations_steady"] = static_cast<double>(counts.steady);
    state.counters["allocations_boss"] = static_cast<double>(counts.boss);
    state.counters["goal_allocations"] = 0;
}

void BM_FullStageAllocations(benchmark::State& state) { Count(state, "tests/replay/full_stage.keys"); }
void BM_HeavyFireAllocations(benchmark::State& state) { Count(state, "bench/heavy_fire.keys"); }

BENCHMARK(BM_FullStageAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HeavyFireAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
