/*
 * Drives the game through three observers: the title one presses space, the game-start one holds
 * the first keys, and the frame one counts frames, then holds the next frame's keys or posts
 * WM_CLOSE.
 */
#include "game/ScriptedRun.h"

#include <utility>

CScriptedRun::CScriptedRun(GraphicsMaker graphics, const CGameOptions& options, std::ostream* boxEcho)
    : platform_(wnd::MakeHeadlessPlatform(boxEcho)) {
    // Must be set before the next line moves the platform into the game.
    platform_.platform.createGraphics = std::move(graphics);
    app_ = std::make_unique<CGameApp>(std::move(platform_.platform), options);
    Observe();
}

void CScriptedRun::Observe() {
    app_->SetTitleObserver([this] { return OnTitle(); });
    app_->SetGameStartObserver([this] {
        titleIterations_ = 0;
        if (script == nullptr) Windows().keys.SetHeld(wnd::VK_SPACE, false);
        HoldKeys(frame_);
        if (atGameStart) atGameStart();
    });
    app_->SetFrameObserver([this] {
        if (afterFrame) afterFrame(frame_);
        ++frame_;
        // frame_ already counts the finished frame: with frames = 3 the close is posted after
        // frame 2, and no keys are held for frame 3.
        if (stop_ || frame_ >= frames)
            Windows().PostMessage(app_->GetWindow(), wnd::WM_CLOSE, 0, 0);
        else
            HoldKeys(frame_);
    });
}

bool CScriptedRun::OnTitle() {
    ++titleIterations_;
    // The count restarts at each game start, so a later title screen waits again.
    if (waitForTitlePicture && titleIterations_ < 2) return true;
    if (atTitle && !atTitle()) return false;
    Windows().keys.SetHeld(wnd::VK_SPACE, true);
    return true;
}

void CScriptedRun::HoldKeys(int64_t n) {
    if (script != nullptr) script->HoldKeys(n, &Windows().keys);
    if (beforeFrame) beforeFrame(n);
}

int64_t CScriptedRun::Play() {
    HoldKeys(frame_);
    // With frames = 0 the frame observer would post the close only after a frame had been played.
    if (frame_ >= frames) Windows().PostMessage(app_->GetWindow(), wnd::WM_CLOSE, 0, 0);
    app_->Run();
    return frame_;
}
