#pragma once

// The score dialog's rules without any drawing: what the fields show when it opens and what
// SEND does. The window layer draws the fields and buttons and calls these.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ranking/SubmitRequest.h"

inline constexpr size_t kNameLimit = 19;
inline constexpr size_t kCommentLimit = 79;
inline constexpr size_t kHomePageLimit = 39;

// Lives in memory from start-up to the end of the process.
struct ScoreDialogState {
    int32_t lastSentScore = -1;
    std::string entryName;
    std::string entryComment;
    std::string entryHomePage = "http://";
    bool openHomePage = false;
    // The entry the server made of the last score it took, while its run is still to be sent.
    std::optional<int64_t> unsentRunEntry;
};

// The texts of the four edit fields.
struct ScoreDialogFields {
    std::string name;       // 1004
    std::string bestScore;  // 1020, read-only
    std::string comment;    // 1001
    std::string homePage;   // 1009
    std::string runNote;    // a line under the fields saying the run goes with the score; empty: none
};

enum class SendOutcome { AlreadySent, NameMissing, Sent, Failed };

// Sends one record; what it came to.
using SubmitFunction = std::function<SubmitResult(const SendRecord&)>;

// The fields of a freshly opened dialog: the best score in decimal, the last name and home page;
// the comment starts empty every time.
ScoreDialogFields OpenScoreDialog(const ScoreDialogState& state, int32_t bestScore);

// SEND with the fields as typed. A score not above the last one sent is refused first; then the
// name is taken (cut to 19 bytes) and an empty one is refused; otherwise comment and home page
// are taken (79 and 39 bytes) and `submit` runs once with the record. The score counts as sent
// only when the submission reports it sent (or there is nothing to submit to); when it fails,
// `lastSentScore` stays, so that the score can be sent again, and *failure says why.
// Cuts fall on character boundaries.
SendOutcome PressSend(ScoreDialogState& state, int32_t bestScore, const ScoreDialogFields& typed,
                      const SubmitFunction& submit, std::string* failure = nullptr);

// The message box text for an outcome; a failed send names its `failure`.
std::string OutcomeMessage(SendOutcome outcome, const std::string& failure = {});

// After a refused send the dialog closes and a fresh one opens at once; after a send, failed or
// not, it closes.
inline bool ReopensDialog(SendOutcome outcome) {
    return outcome == SendOutcome::AlreadySent || outcome == SendOutcome::NameMissing;
}
