#pragma once

#include <string>

// The score dialog drawn with Dear ImGui inside the current ImGui frame: the controls of the
// dialog's table at their places (dialog units of the dialog's 9-point face), fixed-size edit
// buffers, Enter for the default button "CANSEL" and Escape for "SEND".

#include "ranking/RankingCommands.h"

namespace rankingui {

enum class DialogAction { None, Send, Cancel };

class ScoreDialogView {
public:
    // The edit buffers hold the opening texts, cut to their sizes at a character boundary.
    explicit ScoreDialogView(const ScoreDialogFields& initial);

    // Draws the dialog with its owner's client area starting at (clientX, clientY) in overlay
    // coordinates. An interactive dialog takes the keyboard focus on its first frame and reports
    // the button pressed; a non-interactive one is drawn grayed under another box and takes no
    // input.
    DialogAction Draw(float clientX, float clientY, bool interactive);

    // The texts in the edit fields now.
    ScoreDialogFields Fields() const;

private:
    char name_[20] = {};
    char bestScore_[16] = {};
    char comment_[80] = {};
    char homePage_[40] = {};
    std::string runNote_;
    bool focusPending_ = true;
};

}  // namespace rankingui
