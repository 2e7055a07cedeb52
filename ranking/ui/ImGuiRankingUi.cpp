/*
 * Shows the score dialog, the version box and messages as modal overlays. Each goes through
 * RunDialog, whose draw callback returns true to stay open. After SEND, behind_ carries the score
 * dialog's view to the next ShowMessage, which draws it inactive under the message. Messages can
 * also go to fallback_ or stderr when the overlay is not used.
 */
#include "ranking/ui/ImGuiRankingUi.h"

#include <cstdio>

#include "ranking/ui/ScoreDialogView.h"
#include "ranking/ui/VersionBoxView.h"

namespace rankingui {

ImGuiRankingUi::ImGuiRankingUi(wnd::WindowSystem& windows, wnd::Window* owner, wnd::MessageBoxes* fallback)
    : modal_(windows, owner), fallback_(fallback) {}

// Defined where ScoreDialogView is a complete type, which unique_ptr needs to delete behind_.
ImGuiRankingUi::~ImGuiRankingUi() = default;

bool ImGuiRankingUi::RunDialog(RankingDialog kind, const std::function<bool(const wnd::OverlayArea&)>& draw) {
    // Set anew for each dialog, so that the observer is told the kind now running.
    modal_.SetFrameObserver([this, kind] {
        if (observer_) observer_(kind);
    });
    return modal_.Run(draw);
}

ScoreDialogResult ImGuiRankingUi::RunScoreDialog(const ScoreDialogFields& initial) {
    behind_.reset();
    auto view = std::make_unique<ScoreDialogView>(initial);
    DialogAction action = DialogAction::None;
    const bool shown = RunDialog(RankingDialog::ScoreDialog, [&](const wnd::OverlayArea& area) {
        action = view->Draw(area.x, area.y, true);
        return action == DialogAction::None;
    });
    ScoreDialogResult result;
    result.fields = view->Fields();
    // A dialog that could not be shown counts as Cancel, whatever action holds; the fields are
    // returned either way.
    result.button = shown && action == DialogAction::Send ? DialogButton::Send : DialogButton::Cancel;
    if (result.button == DialogButton::Send) behind_ = std::move(view);
    return result;
}

void ImGuiRankingUi::RunVersionBox() {
    VersionBoxView view;
    RunDialog(RankingDialog::VersionBox,
              [&](const wnd::OverlayArea& area) { return !view.Draw(area.x, area.y, area.width, area.height); });
}

void ImGuiRankingUi::ShowMessage(const std::string& text, const std::string& caption) {
    // Taken out before the first return, so the view serves one message at most and is freed on
    // each way out.
    std::unique_ptr<ScoreDialogView> behind = std::move(behind_);
    // In a run nobody watches (the message log) every box goes to the log, these ones too.
    if (fallback_ != nullptr && fallback_->Unattended()) {
        fallback_->Show(modal_.Owner(), text, caption, wnd::MessageBoxIcon::None);
        return;
    }
    bool first = true;
    const bool shown = RunDialog(RankingDialog::Message, [&](const wnd::OverlayArea& area) {
        if (behind) behind->Draw(area.x, area.y, false);
        const bool pressed = wnd::DrawOkBox(text, caption, first, area);
        first = false;
        return !pressed;
    });
    if (shown) return;
    if (fallback_ != nullptr) {
        fallback_->Show(modal_.Owner(), text, caption, wnd::MessageBoxIcon::None);
    } else {
        // Caption "Error" and text "x" print "Error: x"; with an empty caption the text stands
        // alone.
        std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    }
}

}  // namespace rankingui
