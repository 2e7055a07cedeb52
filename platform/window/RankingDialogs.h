#pragma once

// The ranking's dialogs drawn with Dear ImGui over the game's own window: the score dialog, the
// version box and message boxes with one OK button. Each runs modally through the window
// system, so no game frame runs while it is open.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/MessageBox.h"
#include "platform/window/WindowSystem.h"
#include "ranking/RankingCommands.h"

namespace wnd {

class ScoreDialogView;

enum class RankingDialog { ScoreDialog, VersionBox, Message };

class ImGuiRankingUi final : public RankingUi {
public:
    // Dialogs over `owner`. `fallback` shows the messages when no modal can be drawn over the
    // owner (no window, or nothing draws it); may be null, then they go to standard error.
    ImGuiRankingUi(WindowSystem& windows, Window* owner, MessageBoxes* fallback = nullptr);
    ~ImGuiRankingUi() override;

    ScoreDialogResult RunScoreDialog(const ScoreDialogFields& initial) override;
    void RunVersionBox() override;
    void ShowMessage(const std::string& text, const std::string& caption) override;

    // Called on every drawn frame of a dialog with the dialog on top, after it is drawn.
    void SetFrameObserver(std::function<void(RankingDialog)> observer) { observer_ = std::move(observer); }

    // From the frame observer: reads the window's picture once this frame is drawn (top-down
    // RGBA rows) and hands it to `done`.
    using PictureHandler = std::function<void(const std::vector<uint8_t>& rgba, int width, int height)>;
    void CaptureThisFrame(PictureHandler done);

private:
    bool RunDialog(RankingDialog kind, const std::function<bool()>& draw);
    // The owner's client area in overlay coordinates.
    void ClientArea(float* x, float* y, float* width, float* height) const;
    static void ReadPicture(const void* list, const void* command);

    WindowSystem& windows_;
    Window* owner_;
    MessageBoxes* fallback_;
    std::function<void(RankingDialog)> observer_;
    PictureHandler capture_;
    // A score dialog closed by SEND stays in sight, grayed, under the message that follows it.
    std::unique_ptr<ScoreDialogView> behind_;
};

}  // namespace wnd
