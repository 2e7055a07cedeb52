/*
 * Fills the score dialog's fields and decides what pressing SEND comes to. OpenScoreDialog reads
 * the remembered entries, PressSend checks and stores what was typed and hands a record to the
 * submit callback, and OutcomeMessage turns the outcome into text. What is remembered between
 * dialogs lives in the caller's ScoreDialogState.
 */
#include "ranking/ScoreDialog.h"

#include "ranking/RankingTexts.h"
#include "ranking/Utf8Limit.h"

ScoreDialogFields OpenScoreDialog(const ScoreDialogState& state, int32_t bestScore) {
    ScoreDialogFields fields;
    fields.name = state.entryName;
    fields.bestScore = std::to_string(bestScore);
    fields.homePage = state.entryHomePage;
    return fields;
}

SendOutcome PressSend(ScoreDialogState& state, int32_t bestScore, const ScoreDialogFields& typed,
                      const SubmitFunction& submit, std::string* failure) {
    if (state.lastSentScore >= bestScore) {
        return SendOutcome::AlreadySent;
    }
    // The cut name replaces the remembered one before the empty check, so a refused empty name
    // also blanks it for the next dialog.
    state.entryName = CutToBytes(typed.name, kNameLimit);
    if (state.entryName.empty()) {
        return SendOutcome::NameMissing;
    }
    state.entryComment = CutToBytes(typed.comment, kCommentLimit);
    state.entryHomePage = CutToBytes(typed.homePage, kHomePageLimit);

    SendRecord record;
    record.sendScore = bestScore;
    record.sendName = state.entryName;
    record.sendComment = state.entryComment;
    record.sendUrl = state.entryHomePage;
    if (submit) {
        SubmitResult result = submit(record);
        if (!result.sent) {
            if (failure != nullptr) *failure = std::move(result.failure);
            return SendOutcome::Failed;
        }
        // Replaces an older pending entry even when this answer named no id, so a run cannot go to
        // an earlier score's entry.
        state.unsentRunEntry = result.entryId;
    }
    state.lastSentScore = bestScore;
    return SendOutcome::Sent;
}

std::string OutcomeMessage(SendOutcome outcome, const std::string& failure) {
    switch (outcome) {
        case SendOutcome::AlreadySent: return kMessageAlreadySent;
        case SendOutcome::NameMissing: return kMessageTypeName;
        case SendOutcome::Failed: return kMessageSendFailed + failure;
        case SendOutcome::Sent: break;
    }
    return kMessageSendOk;
}
