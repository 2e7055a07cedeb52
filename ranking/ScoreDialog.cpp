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
                      const std::function<void(const SendRecord&)>& submit) {
    if (state.lastSentScore >= bestScore) {
        return SendOutcome::AlreadySent;
    }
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
        submit(record);
    }
    state.lastSentScore = bestScore;
    return SendOutcome::Sent;
}

const char* OutcomeMessage(SendOutcome outcome) {
    switch (outcome) {
    case SendOutcome::AlreadySent:
        return kMessageAlreadySent;
    case SendOutcome::NameMissing:
        return kMessageTypeName;
    case SendOutcome::Sent:
        break;
    }
    return kMessageSendOk;
}
