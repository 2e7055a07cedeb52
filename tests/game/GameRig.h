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
#include "scene/GameContext.h"
#include "game/StageTimeline.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/window/GlGraphics.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/RecordingGraphics.h"
#include "scene/EntityGroup.h"
#include "scene/Player.h"
#include "scene/SceneFile.h"
#include "support/FreshProcess.h"

namespace rendertest {

class GameRig {
public:
    // On the recording device, or with `gl` on OpenGL (SDL's offscreen driver unless another is
    // chosen).
    explicit GameRig(bool gl = false) {
        auto clock = std::make_unique<wnd::ManualClock>();
        auto windows = std::make_unique<wnd::HeadlessWindowSystem>(clock.get());
        windows_ = windows.get();
        wnd::Platform platform;
        platform.clock = std::move(clock);
        platform.windows = std::move(windows);
        platform.boxes = std::make_unique<wnd::RecordingMessageBoxes>();
        if (gl) {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            platform.createGraphics = [] { return wnd::CreateGlGraphicsInterface(); };
        } else {
            platform.createGraphics = [this] {
                auto graphics = std::make_unique<wnd::RecordingGraphicsInterface>();
                graphics->onCreate = [this](gfx::RecordingDevice& d) { device_ = &d; };
                return graphics;
            };
        }
        CGameOptions options;
        options.seed = 1;
        app_ = std::make_unique<CGameApp>(std::move(platform), options);
        InstallTitleObservers();
        created_ = app_->Create() == gfx::kOk && app_->Player() != nullptr && app_->GetDevice() != nullptr;
        created_ = created_ && (gl || device_ != nullptr);
    }

    bool Loaded() const { return created_; }
    CGameApp& App() { return *app_; }
    CPlayer& Player() { return *app_->Player(); }
    CStageTimeline& Stage() { return *app_->Stage(); }
    gfx::RecordingDevice& Device() { return *device_; }
    wnd::ScriptedKeySource& Keys() { return windows_->keys; }

    // A new game from the title screen, as after a game over, with every key up.
    void NewGame() {
        InstallTitleObservers();
        for (int key : {wnd::VK_LEFT, wnd::VK_RIGHT, wnd::VK_UP, wnd::VK_DOWN, wnd::VK_SHIFT, wnd::VK_SPACE})
            windows_->keys.SetHeld(key, false);
        app_->SetFrameCounter(-1);
        app_->Tick();
        // The tick of the first frame ran; its drawing and step follow.
        app_->Render();
        Step();
    }
    // One whole frame as the shell runs it: tick, drawing pass, counter step.
    void Frame() {
        app_->Tick();
        app_->Render();
        Step();
    }
    // Only the drawing pass and the counter step: the per-frame rules without the tick.
    void DrawFrame() {
        app_->Render();
        Step();
    }
    void Step() { app_->SetFrameCounter(app_->FrameCounter() + 1); }

    // The calls of one drawing pass.
    std::vector<gfx::DeviceCall> RenderCalls() {
        device_->ClearCalls();
        app_->Render();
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
    // Space starts every game; it is let go as soon as the game runs.
    void InstallTitleObservers() {
        app_->SetTitleObserver([this] {
            windows_->keys.SetHeld(wnd::VK_SPACE, true);
            return true;
        });
        app_->SetGameStartObserver([this] { windows_->keys.SetHeld(wnd::VK_SPACE, false); });
    }

    std::unique_ptr<CGameApp> app_;
    wnd::HeadlessWindowSystem* windows_ = nullptr;
    gfx::RecordingDevice* device_ = nullptr;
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
