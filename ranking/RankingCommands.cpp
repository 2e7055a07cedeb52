/*
 * Carries out the ranking's menu commands through two sets of hooks: RankingUi shows dialogs and
 * messages, RankingServices sends scores and opens pages. HandleRankingCommand picks the action,
 * and ScoreDialogState carries what must outlast one dialog, such as an entry still waiting for
 * its run and the choice of page.
 */
#include "ranking/RankingCommands.h"

#include "platform/browser/OpenUrl.h"
#include "ranking/RankingClient.h"
#include "ranking/RankingTexts.h"

RankingServices DefaultRankingServices() {
    RankingServices services;
    // The endpoint is captured by value when the services are made, so a later change of the
    // environment does not affect sends. sendRun stays empty here, so no run is sent unless the
    // caller sets it.
    services.submit = [endpoint = RankingEndpointFromEnvironment()](const SendRecord& record) {
        return SubmitScore(record, endpoint);
    };
    services.openUrl = [](const std::string& url, std::string& error) { return browser::OpenUrl(url, &error); };
    services.rankingPageUrl = RankingPageUrl();
    services.homePageUrl = HomePageUrl();
    return services;
}

void RunScoreDialog(ScoreDialogState& state, int32_t bestScore, RankingUi& ui, const RankingServices& services) {
    // Each pass opens the dialog anew from state; the loop ends on Cancel or on an outcome for
    // which ReopensDialog is false.
    for (;;) {
        ScoreDialogFields fields = OpenScoreDialog(state, bestScore);
        if (services.sendRun) fields.runNote = kScoreDialogRunNote;
        ScoreDialogResult result = ui.RunScoreDialog(fields);
        if (result.button == DialogButton::Cancel) {
            return;
        }
        std::string failure;
        SendOutcome outcome = PressSend(state, bestScore, result.fields, services.submit, &failure);
        ui.ShowMessage(OutcomeMessage(outcome, failure), "");
        if (outcome == SendOutcome::Sent && state.unsentRunEntry && services.sendRun) {
            const int64_t entry = *state.unsentRunEntry;
            state.unsentRunEntry.reset();  // once per entry, whatever comes of it
            const SubmitResult run = services.sendRun(entry);
            if (!run.sent) ui.ShowMessage(kMessageRunFailed + run.failure, "");
        }
        if (!ReopensDialog(outcome)) {
            return;
        }
    }
}

void OpenPage(ScoreDialogState& state, RankingUi& ui, const RankingServices& services) {
    // The flag is read before it is cleared, so that it counts for one call only and the next one
    // opens the ranking page unless it is set again.
    const std::string& url = state.openHomePage ? services.homePageUrl : services.rankingPageUrl;
    state.openHomePage = false;
    std::string error;
    if (!services.openUrl || !services.openUrl(url, error)) {
        ui.ShowMessage("The page " + url + " could not be opened in a web browser.\n" + error, kPageErrorCaption);
    }
}

bool HandleRankingCommand(uint16_t command, ScoreDialogState& state, int32_t bestScore, RankingUi& ui,
                          const RankingServices& services) {
    switch (command) {
        case kCommandSendScore: RunScoreDialog(state, bestScore, ui, services); return true;
        case kCommandVersion: ui.RunVersionBox(); return true;
        case kCommandHomePage:
            state.openHomePage = true;
            OpenPage(state, ui, services);
            return true;
        case kCommandRankingPage: OpenPage(state, ui, services); return true;
        default: return false;
    }
}
