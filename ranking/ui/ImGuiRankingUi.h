#pragma once

// The ranking's dialogs drawn with Dear ImGui over the game's own window: the score dialog, the
// version box and message boxes with one OK button. Each runs modally through the window
// system's overlay, so no game frame runs while it is open.

#include <functional>
#include <memory>
#include <string>

#include "platform/window/MessageBox.h"
#include "platform/window/OverlayModal.h"
#include "ranking/RankingCommands.h"

namespace rankingui {

class ScoreDialogView;

enum class RankingDialog { ScoreDialog, VersionBox, Message };

class ImGuiRankingUi final : public RankingUi {
public:
    // Dialogs over `owner`. `fallback` shows the messages when no modal can be drawn over the
    // owner (no window, or nothing draws it), and all of them when `fallback` is unattended (the
    // message log); may be null, then they go to standard error.
    ImGuiRankingUi(wnd::WindowSystem& windows, wnd::Window* owner, wnd::MessageBoxes* fallback = nullptr);
    ~ImGuiRankingUi() override;

    ScoreDialogResult RunScoreDialog(const ScoreDialogFields& initial) override;
    void RunVersionBox() override;
    void ShowMessage(const std::string& text, const std::string& caption) override;

    // Called on every drawn frame of a dialog with the dialog on top, after it is drawn.
    void SetFrameObserver(std::function<void(RankingDialog)> observer) { observer_ = std::move(observer); }

    // From the frame observer: reads the window's picture once this frame is drawn (top-down
    // RGBA rows) and hands it to `done`.
    using PictureHandler = wnd::OverlayModal::PictureHandler;
    void CaptureThisFrame(PictureHandler done) { modal_.CaptureThisFrame(std::move(done)); }

private:
    bool RunDialog(RankingDialog kind, const std::function<bool(const wnd::OverlayArea&)>& draw);

    wnd::OverlayModal modal_;
    wnd::MessageBoxes* fallback_;
    std::function<void(RankingDialog)> observer_;
    // A score dialog closed by SEND stays in sight, grayed, under the message that follows it.
    std::unique_ptr<ScoreDialogView> behind_;
};

}  // namespace rankingui
