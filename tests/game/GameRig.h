#pragma once

// The real game, loaded from the repository's data on the recording device, with scripted keys.
// Loading takes a while, so one game serves the tests of a program for as long as no other test
// resets the process state; each test starts a fresh game through the title screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "game/GameApp.h"
#include "game/ScriptedRun.h"
#include "scene/GameContext.h"
#include "game/StageTimeline.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/window/GlGraphics.h"
#include "scene/EntityGroup.h"
#include "scene/Player.h"
#include "scene/SceneFile.h"
#include "support/FreshProcess.h"

namespace rendertest {

class GameRig {
public:
    // On the recording device, or with `gl` on OpenGL (SDL's offscreen driver unless another is
    // chosen).
    explicit GameRig(bool gl = false) : run_(Graphics(gl), Options()) {
        created_ = run_.Create() == gfx::kOk && run_.App().Player() != nullptr && run_.App().GetDevice() != nullptr;
        created_ = created_ && (gl || device_ != nullptr);
    }

    bool Loaded() const { return created_; }
    CGameApp& App() { return run_.App(); }
    CPlayer& Player() { return *App().Player(); }
    CStageTimeline& Stage() { return *App().Stage(); }
    gfx::RecordingDevice& Device() { return *device_; }
    wnd::ScriptedKeySource& Keys() { return run_.Windows().keys; }

    // A new game from the title screen, as after a game over, with every key up.
    void NewGame() {
        run_.Observe();
        for (int key : {wnd::VK_LEFT, wnd::VK_RIGHT, wnd::VK_UP, wnd::VK_DOWN, wnd::VK_SHIFT, wnd::VK_SPACE})
            Keys().SetHeld(key, false);
        App().SetFrameCounter(-1);
        App().Tick();
        // The tick of the first frame ran; its drawing and step follow.
        App().Render();
        Step();
    }
    // One whole frame as the shell runs it: tick, drawing pass, counter step.
    void Frame() {
        App().Tick();
        App().Render();
        Step();
    }
    // Only the drawing pass and the counter step: the per-frame rules without the tick.
    void DrawFrame() {
        App().Render();
        Step();
    }
    void Step() { App().SetFrameCounter(App().FrameCounter() + 1); }

    // The calls of one drawing pass.
    std::vector<gfx::DeviceCall> RenderCalls() {
        device_->ClearCalls();
        App().Render();
        std::vector<gfx::DeviceCall> calls = device_->Calls();
        device_->ClearCalls();
        return calls;
    }

    // The vertex buffers the entity's frame tree draws from, found by drawing it alone.
    std::set<gfx::VertexBuffer*> BuffersOf(CSceneFile& entity) {
        device_->ClearCalls();
        gfx::Matrix identity = gfx::Matrix::Identity();
        entity.Render(device_, &identity);
        std::set<gfx::VertexBuffer*> buffers;
        for (const gfx::DeviceCall& c : device_->Calls())
            if (const auto* d = std::get_if<gfx::call::DrawIndexedPrimitive>(&c)) buffers.insert(d->state.stream0);
        device_->ClearCalls();
        return buffers;
    }

private:
    CScriptedRun::GraphicsMaker Graphics(bool gl) {
        if (!gl)
            return wnd::RecordingGraphicsMaker(gfx::RecordMode::All, [this](gfx::RecordingDevice& d) { device_ = &d; });
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return [] { return wnd::CreateGlGraphicsInterface(); };
    }
    static CGameOptions Options() {
        CGameOptions options;
        options.seed = 1;
        return options;
    }

    gfx::RecordingDevice* device_ = nullptr;  // set when the game makes its device
    CScriptedRun run_;
    bool created_ = false;
};

// The one game of the test program, loaded again on a fresh process state when a test reset the
// state since (the scene it loaded went with the reset).
inline GameRig& Rig() {
    static GameRig* rig = nullptr;
    static uint64_t loadedAfter = 0;
    if (rig == nullptr || loadedAfter != testsupport::ProcessResets()) {
        delete rig;
        testsupport::ResetProcess();
        loadedAfter = testsupport::ProcessResets();
        rig = new GameRig;
    }
    return *rig;
}

// A draw of either kind with the state it used.
struct Draw {
    const gfx::call::DrawState* state;
    bool indexed;
};

inline std::vector<Draw> DrawsOf(const std::vector<gfx::DeviceCall>& calls) {
    std::vector<Draw> draws;
    for (const gfx::DeviceCall& c : calls) {
        if (const auto* d = std::get_if<gfx::call::DrawIndexedPrimitive>(&c)) draws.push_back({&d->state, true});
        if (const auto* d = std::get_if<gfx::call::DrawPrimitive>(&c)) draws.push_back({&d->state, false});
    }
    return draws;
}

// Every test starts from a new game of the one loaded game.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Rig().Loaded()) << "the game did not load from " HELIXMERE_SOURCE_DIR "/data";
        Rig().NewGame();
    }
    GameRig& rig = Rig();
};

}  // namespace rendertest
