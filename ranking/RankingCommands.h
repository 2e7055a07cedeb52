#pragma once

// The menu commands of the ranking: Send Score (1011), Ranking Page (1012), Version (1014) and
// the maker's home page (1021). The game's message handler passes every command here first.

#include <cstdint>
#include <functional>
#include <string>

#include "ranking/ScoreDialog.h"

enum class DialogButton { Send, Cancel };

struct ScoreDialogResult {
    DialogButton button = DialogButton::Cancel;
    ScoreDialogFields fields;  // the texts as typed
};

// What the commands need from the window: modal dialogs and message boxes. Each call returns
// when the player has closed what it shows; no game frame runs meanwhile.
class RankingUi {
public:
    virtual ~RankingUi() = default;
    // The score dialog opened with `initial`, until SEND (or Escape) or CANSEL (or Enter).
    virtual ScoreDialogResult RunScoreDialog(const ScoreDialogFields& initial) = 0;
    virtual void RunVersionBox() = 0;
    // A message box with one OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
};

// Where sends and pages go; the defaults come from the environment.
struct RankingServices {
    SubmitFunction submit;
    // Sends the best score's recorded run to the entry the server made of the score; empty when
    // no run is sent along.
    std::function<SubmitResult(int64_t entryId)> sendRun;
    // Opens a page in a new browser window; false with a reason when it cannot.
    std::function<bool(const std::string& url, std::string& error)> openUrl;
    std::string rankingPageUrl;
    std::string homePageUrl;
};
RankingServices DefaultRankingServices();

// Runs the score dialog until it closes: a refused send shows its message and opens the dialog
// afresh; an accepted one submits and closes, after "Send OK!" when the server took the score or
// a box that says why it did not. After "Send OK!", the run goes to the new entry once (when
// the server named one and `services.sendRun` is set); a failure there has a box of its own.
void RunScoreDialog(ScoreDialogState& state, int32_t bestScore, RankingUi& ui, const RankingServices& services);

// Opens the home page when `state.openHomePage` is set (and clears it), else the ranking page;
// a failure is shown in a message box and play goes on.
void OpenPage(ScoreDialogState& state, RankingUi& ui, const RankingServices& services);

// Handles `command` when it is one of the four; false leaves it to the shell.
bool HandleRankingCommand(uint16_t command, ScoreDialogState& state, int32_t bestScore, RankingUi& ui,
                          const RankingServices& services);
