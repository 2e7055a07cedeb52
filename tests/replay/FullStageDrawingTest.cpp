// The full-stage script played in this process on the platform helixmere-sim uses, to watch what
// the trace does not show: the warning notice blinking before the boss, the boss bar from 5451,
// the clear notice during the bonus, and the counter the drawing pass leaves before each step.
// Its trace is written as the simulator writes it and must hash to the same golden value.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "ReplayTrace.h"
#include "game/FrameRules.h"
#include "game/GameApp.h"
#include "game/ScriptedRun.h"
#include "game/StageTable.h"
#include "scene/GameContext.h"
#include "platform/window/KeyScript.h"
#include "platform/window/RecordingGraphics.h"
#include "scene/EntityGroup.h"
#include "support/CallLogDigest.h"
#include "support/FreshProcess.h"

namespace {

using framerules::kBonusFrames;
using framerules::kBossThreshold;
using framerules::kWarningFrom;
using framerules::kWarningUntil;
constexpr int32_t kBossBarAfter = 5450;

// What one frame left behind.
struct Seen {
    int32_t tickCounter = 0;    // frameCounter during the tick
    int32_t renderCounter = 0;  // frameCounter after the drawing pass, before the step
    int32_t strength = 0;
    bool warning = false;
    bool bossBar = false;
    bool clear = false;
    int32_t bonusFrames = 0;
    bool lastRunning = false;
};

class FullStageDrawing : public testsupport::FreshProcessTest {
protected:
    // Plays the script as helixmere-sim --invincible --trace with the two bosses' members does.
    void Play() {
        wnd::KeyScript script;
        std::string error;
        const replay::RecordedScript recorded = replay::FullStageScript();
        frames = recorded.frames;
        ASSERT_TRUE(wnd::KeyScript::Parse(recorded.keys, &script, &error)) << error;

        gfx::RecordingDevice* device = nullptr;
        CGameOptions options;
        options.seed = 1;
        options.invincible = true;
        options.sound = false;
        CScriptedRun run(wnd::RecordingGraphicsMaker(gfx::RecordMode::ClearEachFrame,
                                                     [&device](gfx::RecordingDevice& d) { device = &d; }),
                         options, &std::cerr);
        CGameApp& app = run.App();
        run.script = &script;
        run.frames = frames;
        // The golden call digest was taken from a run whose title screen drew its picture before
        // the game started: the first frame's state calls follow the picture's.
        run.waitForTitlePicture = true;
        ASSERT_EQ(run.Create(), gfx::kOk);
        ASSERT_NE(device, nullptr);

        const std::filesystem::path dir = std::filesystem::path(HELIXMERE_BINARY_DIR) / "replay-test";
        std::filesystem::create_directories(dir);
        tracePath = dir / "full_stage_in_process.trace";
        std::ofstream trace(tracePath, std::ios::binary);
        CTraceOptions traceOptions;
        traceOptions.members = {static_cast<int>(kSpinningBossIndex), static_cast<int>(kFinalBossIndex)};
        CTraceWriter writer;
        int32_t tickCounter = 0;
        run.afterFrame = [&](int64_t frame) {
            trace << app.TraceLine(writer, frame, traceOptions) << '\n';

            Seen s;
            s.tickCounter = tickCounter;
            s.renderCounter = app.FrameCounter() - 1;
            s.strength = GameContext().bossStrength;
            s.warning = app.warningNotice.alive != 0;
            s.clear = app.clearNotice.alive != 0;
            s.bonusFrames = app.clearNotice.groupFrame;
            s.lastRunning = FormationList().size() > kEndingIndex && FormationList()[kEndingIndex]->running != 0;
            for (const gfx::DeviceCall& c : device->LastFrameCalls()) {
                calls.Add(c);
                const gfx::call::DrawState* state = nullptr;
                if (const auto* d = std::get_if<gfx::call::DrawPrimitive>(&c)) state = &d->state;
                if (const auto* d = std::get_if<gfx::call::DrawIndexedPrimitive>(&c)) state = &d->state;
                if (state != nullptr && state->stream0 == app.bossBar.mesh->GetVertexBuffer()) s.bossBar = true;
            }
            seen.push_back(s);
            tickCounter = app.FrameCounter();
        };
        run.Play();
        trace.close();
        ASSERT_EQ(seen.size(), static_cast<size_t>(frames));
    }

    std::vector<Seen> seen;
    testsupport::CallLogDigest calls;
    int64_t frames = 0;  // the script's frame count
    std::filesystem::path tracePath;
};

TEST_F(FullStageDrawing, NoticesBarsAndTheEndingCounterFollowTheFrameCount) {
    ASSERT_NO_FATAL_FAILURE(Play());
    EXPECT_EQ(replay::Sha256Of(tracePath), replay::Slurp(replay::kFullStageGolden).substr(0, 64))
        << "this process's replay is not the simulator's golden trace (see FullStage for regenerating it)";
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(calls.Value()));
    EXPECT_EQ(digest, replay::Slurp(replay::kFullStageCallsGolden).substr(0, 16))
        << "the drawing pass made other device calls over the full stage; if that is intended, write the new "
           "digest into tests/replay/full_stage_calls.digest";

    size_t beaten = 0;
    for (size_t k = 0; k < seen.size(); ++k) {
        const Seen& s = seen[k];
        const int32_t c = s.renderCounter;
        // The warning: 20 frames shown, 20 hidden, from the first frame after 5250; hidden after.
        const bool warningDue =
            c > kWarningFrom && c < kWarningUntil && (c - kWarningFrom) % 40 >= 1 && (c - kWarningFrom) % 40 <= 19;
        ASSERT_EQ(s.warning, warningDue) << "frame " << k << ", counter " << c;
        if (beaten == 0 && s.strength > 0 && s.strength < kBossThreshold) beaten = k;
        if (beaten == 0 || k < beaten + kBonusFrames) {
            ASSERT_EQ(s.tickCounter, static_cast<int32_t>(k)) << "frame " << k;
            ASSERT_EQ(s.bossBar, c > kBossBarAfter) << "frame " << k << ", counter " << c;
        }
    }
    ASSERT_GT(beaten, 0u) << "the final boss was not beaten";
    ASSERT_GT(seen.size(), beaten + kBonusFrames + 2);
    EXPECT_FALSE(seen[kBossBarAfter].bossBar);
    EXPECT_TRUE(seen[kBossBarAfter + 1].bossBar);

    // The bonus: the clear notice hidden 20 frames, shown 20, for 220 frames.
    for (int32_t g = 1; g <= kBonusFrames; ++g) {
        const Seen& s = seen[beaten + static_cast<size_t>(g) - 1];
        ASSERT_EQ(s.bonusFrames, g);
        const int32_t phase = g % 40;
        ASSERT_EQ(s.clear, phase >= 20 || phase == 0) << "bonus frame " << g;
    }
    // The frame after it sets -6 and hides the notice; the tick then sees -5 once, when the last
    // formation enters, and -4 ever after, while the drawing pass leaves -5.
    const size_t ending = beaten + kBonusFrames;
    EXPECT_EQ(seen[ending].renderCounter, -6);
    EXPECT_FALSE(seen[ending].clear);
    EXPECT_FALSE(seen[ending].lastRunning);
    EXPECT_EQ(seen[ending + 1].tickCounter, -5);
    EXPECT_TRUE(seen[ending + 1].lastRunning);
    for (size_t k = ending + 1; k < seen.size(); ++k) {
        ASSERT_EQ(seen[k].renderCounter, -5) << "frame " << k;
        if (k > ending + 1) {
            ASSERT_EQ(seen[k].tickCounter, -4) << "frame " << k;
        }
        ASSERT_FALSE(seen[k].bossBar) << "frame " << k;
    }
    if (!HasFailure()) std::filesystem::remove(tracePath);
}

}  // namespace
