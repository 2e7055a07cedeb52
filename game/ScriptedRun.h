#pragma once

// The game on the headless platform with scripted keys: the run of helixmere-sim, which the
// stage planner, the benchmarks and the in-process tests share. Space starts a game on the first
// iteration of the title screen (the second when the title's picture is wanted: the first
// iteration draws it); from the game start each frame holds the script's keys for that frame.
// Play() runs the shell's loop for `frames` frames; tests may instead step the game themselves.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

#include "game/GameApp.h"
#include "platform/window/HeadlessPlatform.h"
#include "platform/window/KeyScript.h"

class CScriptedRun {
public:
    using GraphicsMaker = std::function<std::unique_ptr<wnd::GraphicsInterface>()>;

    // Message boxes are echoed to `boxEcho` (when given).
    CScriptedRun(GraphicsMaker graphics, const CGameOptions& options, std::ostream* boxEcho = nullptr);

    gfx::Result Create() { return app_->Create(); }
    // Plays from frame 0 until `frames` frames are done or Stop() is called; returns the number
    // of frames played.
    int64_t Play();
    // Ends the run after the frame in progress (from afterFrame).
    void Stop() { stop_ = true; }
    // Puts the run's title, game start and frame observers (back) on the game.
    void Observe();

    CGameApp& App() { return *app_; }
    wnd::HeadlessWindowSystem& Windows() { return *platform_.windows; }
    wnd::ManualClock& Clock() { return *platform_.clock; }
    wnd::RecordingMessageBoxes& Boxes() { return *platform_.boxes; }
    // The frame of the run in progress (frames are counted from the first game start).
    int64_t Frame() const { return frame_; }

    // The keys of each frame (not owned); without one, space is let go when a game starts and
    // the other keys are the caller's.
    const wnd::KeyScript* script = nullptr;
    int64_t frames = 0;
    // Space waits for the second title iteration, so that the title's picture has been drawn.
    bool waitForTitlePicture = false;

    // On the title iteration that would press space; false ends the run as a closed window does.
    std::function<bool()> atTitle;
    // Once a game has started, its keys held.
    std::function<void()> atGameStart;
    // Before frame n is played, once the script's keys for it are held.
    std::function<void(int64_t n)> beforeFrame;
    // After frame n is done (its trace line is written here).
    std::function<void(int64_t n)> afterFrame;

private:
    bool OnTitle();
    void HoldKeys(int64_t n);

    wnd::HeadlessPlatform platform_;  // the pointers into the platform the game owns
    std::unique_ptr<CGameApp> app_;
    int64_t frame_ = 0;
    int titleIterations_ = 0;
    bool stop_ = false;
};
