// The game's frame tick on the recording device, built as the simulator builds it: once with all
// formations and their members alive and running and every shot list of the player full, and
// once over the first 5000 frames of the real stage with fire held and a little steering.
//
// Run from the repository root (the game reads data/ under the working directory); when data/
// is not there, the repository this file belongs to is used.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "bench/BenchSupport.h"
#include "game/GameApp.h"
#include "game/ScriptedRun.h"
#include "scene/GameContext.h"
#include "scene/EntityGroup.h"
#include "scene/Player.h"

namespace {

// The real game on the headless platform, loaded, whose title screen starts a game at once.
class BenchGame {
public:
    explicit BenchGame(gfx::RecordMode mode)
        : run(wnd::RecordingGraphicsMaker(mode), benchsupport::BenchGameOptions()),
          app(&run.App()),
          windows(&run.Windows()) {
        if (!benchsupport::EnterDataRoot())
            throw std::runtime_error("no data/ directory: run from the repository root");
        if (gfx::Failed(run.Create()) || app->Player() == nullptr) throw std::runtime_error("the game did not load");
    }

    CScriptedRun run;
    CGameApp* app;
    wnd::HeadlessWindowSystem* windows;
};

void SetAlive(const std::vector<CEntity*>& entities) {
    for (CEntity* e : entities) e->alive = 1;
}

// Every formation entered with its direct members, every shot of the four lists in flight.
void FillTheField(CGameApp& app) {
    for (CFormation* formation : FormationList()) {
        formation->running = 1;
        formation->alive = 1;
        SetAlive(formation->members);
    }
    CPlayer& player = *app.Player();
    SetAlive(player.members);
    SetAlive(player.twinShots);
    SetAlive(player.wideShots);
    SetAlive(player.bombMissiles);
    player.alive = 1;
}

void BM_TickFullField(benchmark::State& state) {
    BenchGame game(gfx::RecordMode::Off);
    CGameApp& app = *game.app;
    app.SetFrameCounter(10);  // no formation is due: the field stays as it is set
    game.windows->keys.SetHeld(wnd::VK_SHIFT, true);
    for (auto _ : state) {
        state.PauseTiming();
        FillTheField(app);
        state.ResumeTiming();
        benchmark::DoNotOptimize(app.Tick());
    }
    size_t members = 0;
    for (CFormation* formation : FormationList()) members += formation->members.size();
    state.counters["formations"] = static_cast<double>(FormationList().size());
    state.counters["direct_members"] = static_cast<double>(members);
}
BENCHMARK(BM_TickFullField)->Unit(benchmark::kMicrosecond);

// Fire held; the ship sweeps left and right and now and then forward and back.
void SteerAndFire(wnd::ScriptedKeySource& keys, int frame) {
    keys.SetHeld(wnd::VK_SHIFT, true);
    const int sweep = frame % 240;
    keys.SetHeld(wnd::VK_LEFT, sweep < 60);
    keys.SetHeld(wnd::VK_RIGHT, sweep >= 120 && sweep < 180);
    const int dive = frame % 600;
    keys.SetHeld(wnd::VK_UP, dive >= 300 && dive < 330);
    keys.SetHeld(wnd::VK_DOWN, dive >= 330 && dive < 360);
}

constexpr int kStageFrames = 5000;

void BM_FirstFiveThousandFrames(benchmark::State& state) {
    double tickSeconds = 0;
    double frameSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<BenchGame>(gfx::RecordMode::Off);
        state.ResumeTiming();
        for (int frame = 0; frame < kStageFrames; ++frame) {
            SteerAndFire(game->windows->keys, frame);
            const auto start = std::chrono::steady_clock::now();
            game->app->Tick();
            const auto ticked = std::chrono::steady_clock::now();
            game->app->Render();
            game->app->SetFrameCounter(game->app->FrameCounter() + 1);
            const auto drawn = std::chrono::steady_clock::now();
            tickSeconds += std::chrono::duration<double>(ticked - start).count();
            frameSeconds += std::chrono::duration<double>(drawn - start).count();
        }
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations()) * kStageFrames;
    state.counters["tick_us"] = tickSeconds * 1e6 / frames;
    state.counters["frame_us"] = frameSeconds * 1e6 / frames;  // tick, drawing pass and counter step
}
BENCHMARK(BM_FirstFiveThousandFrames)->Unit(benchmark::kMillisecond);

}  // namespace
