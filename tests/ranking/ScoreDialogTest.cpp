#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ranking/RankingCommands.h"
#include "ranking/RankingTexts.h"
#include "ranking/ScoreDialog.h"

namespace {

// Plays the player: answers each opened score dialog with the next scripted result and records
// what each dialog showed and every message box.
class ScriptedUi : public RankingUi {
public:
    // Used up from the front, one per opened dialog. Tests assign a whole new queue before the
    // next command, which also drops leftovers.
    std::deque<ScoreDialogResult> answers;
    // Grows over all commands of a test, so an index counts dialogs from the start of the test and
    // not from the last command.
    std::vector<ScoreDialogFields> opened;
    std::vector<std::string> messages;
    // Runs parallel to messages: entry i is the caption of message i.
    std::vector<std::string> captions;
    int versionBoxes = 0;

    ScoreDialogResult RunScoreDialog(const ScoreDialogFields& initial) override {
        opened.push_back(initial);
        // Running out of answers counts as Cancel, which ends the reopening after a refusal, so a
        // script that is too short ends in a failed check and not in an endless loop.
        if (answers.empty()) return {DialogButton::Cancel, initial};
        ScoreDialogResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void RunVersionBox() override { ++versionBoxes; }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages.push_back(text);
        captions.push_back(caption);
    }
};

// The best score text stays empty because the submitted number comes from the command's bestScore
// argument and not from the dialog's text. The default home page is what a fresh state holds.
ScoreDialogResult Send(std::string name, std::string comment = "", std::string homePage = "http://") {
    return {DialogButton::Send, {std::move(name), "", std::move(comment), std::move(homePage)}};
}

// The service lambdas capture this, so a copied Harness would go on recording into the first one;
// build it in place in each test.
struct Harness {
    ScoreDialogState state;
    ScriptedUi ui;
    std::vector<SendRecord> sent;
    // Read at each submit, so a test can let one send fail and the next succeed by assigning it
    // between two commands.
    SubmitResult submitAnswer{true, ""};
    std::vector<std::string> openedUrls;
    bool browserWorks = true;
    RankingServices services;

    Harness() {
        services.submit = [this](const SendRecord& record) {
            sent.push_back(record);
            return submitAnswer;
        };
        services.openUrl = [this](const std::string& url, std::string& error) {
            openedUrls.push_back(url);
            if (!browserWorks) error = "no browser";
            return browserWorks;
        };
        services.rankingPageUrl = "http://r.example/home/quorral/ranking.html";
        services.homePageUrl = "http://maker.example/";
    }
    // True means that the id was taken as a ranking command, not that it succeeded: a failed send
    // and a page that does not open return true as well.
    bool Command(uint16_t id, int32_t bestScore) { return HandleRankingCommand(id, state, bestScore, ui, services); }
};

TEST(ScoreDialog, OpensWithTheBestScoreLastNameAndHomePageAndAnEmptyComment) {
    ScoreDialogState state;
    state.entryName = "ace";
    // Set so that the empty comment below shows the stored one being ignored, not merely missing.
    state.entryComment = "old comment";
    ScoreDialogFields fields = OpenScoreDialog(state, -42);
    EXPECT_EQ(fields.bestScore, "-42");
    EXPECT_EQ(fields.name, "ace");
    // A fresh state starts with the bare scheme as its home page.
    EXPECT_EQ(fields.homePage, "http://");
    EXPECT_EQ(fields.comment, "");
}

TEST(ScoreDialog, SendSubmitsOnceAndClosesWithSendOk) {
    Harness h;
    h.ui.answers = {Send("pilot", "fun", "http://pilot.example/")};
    EXPECT_TRUE(h.Command(kCommandSendScore, 0));  // a best score of 0 can be sent at start-up
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0].sendScore, 0);
    EXPECT_EQ(h.sent[0].sendName, "pilot");
    EXPECT_EQ(h.sent[0].sendComment, "fun");
    EXPECT_EQ(h.sent[0].sendUrl, "http://pilot.example/");
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"Send OK!"});
    EXPECT_EQ(h.ui.captions, std::vector<std::string>{""});
    EXPECT_EQ(h.ui.opened.size(), 1u);
    // The last sent score starts at -1, which is what lets a best score of 0 pass as higher than
    // anything sent.
    EXPECT_EQ(h.state.lastSentScore, 0);
}

TEST(ScoreDialog, AFailedSendSaysWhyClosesAndLeavesTheScoreSendable) {
    Harness h;
    h.submitAnswer = {false, "the server answered 503"};
    h.ui.answers = {Send("pilot", "fun", "http://pilot.example/")};
    EXPECT_TRUE(h.Command(kCommandSendScore, 70));
    EXPECT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"Could not send the score: the server answered 503"});
    EXPECT_EQ(h.ui.captions, std::vector<std::string>{""});
    EXPECT_EQ(h.ui.opened.size(), 1u) << "the dialog closes, as after a send";
    // Had the failed send stored 70 here, the retry below would be refused as already sent.
    EXPECT_EQ(h.state.lastSentScore, -1);
    // Name and home page are kept even though the send failed, so the next dialog can offer them
    // again.
    EXPECT_EQ(h.state.entryName, "pilot");
    EXPECT_EQ(h.state.entryHomePage, "http://pilot.example/");

    // Sent again once the server takes it.
    h.submitAnswer = {true, ""};
    h.ui.answers = {Send("pilot")};
    EXPECT_TRUE(h.Command(kCommandSendScore, 70));
    // The count includes the failed attempt: submit was called once for each command.
    EXPECT_EQ(h.sent.size(), 2u);
    EXPECT_EQ(h.ui.messages.back(), "Send OK!");
    EXPECT_EQ(h.state.lastSentScore, 70);
}

TEST(ScoreDialog, SecondSendOfTheSameBestIsRefusedAndTheDialogComesBackUntilCancel) {
    Harness h;
    h.ui.answers = {Send("pilot")};
    h.Command(kCommandSendScore, 500);
    // The two refused sends each bring the dialog back, so the script needs a Cancel at its end to
    // leave.
    h.ui.answers = {Send("other"), Send("again"), {DialogButton::Cancel, {}}};
    h.Command(kCommandSendScore, 500);
    EXPECT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.ui.messages,
              (std::vector<std::string>{"Send OK!", "The Score already Send.", "The Score already Send."}));
    // Each refusal reopens a fresh dialog: the name shown is the one last accepted.
    ASSERT_EQ(h.ui.opened.size(), 4u);
    // One dialog came from the first command and three from the second, so index 3 is the one
    // after the second refusal. Neither "other" nor "again" reached the state.
    EXPECT_EQ(h.ui.opened[3].name, "pilot");

    // A higher best score can be sent again.
    h.ui.answers = {Send("pilot")};
    h.Command(kCommandSendScore, 501);
    ASSERT_EQ(h.sent.size(), 2u);
    EXPECT_EQ(h.sent[1].sendScore, 501);
}

TEST(ScoreDialog, EmptyNameIsRefusedAndTheDialogReturnsWithTheHomePageLastSaved) {
    Harness h;
    h.state.entryHomePage = "http://saved.example/";
    h.state.entryName = "before";
    h.ui.answers = {Send("", "comment typed", "http://typed.example/"), {DialogButton::Cancel, {}}};
    h.Command(kCommandSendScore, 10);
    EXPECT_TRUE(h.sent.empty());
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"Please Type Your Name."});
    ASSERT_EQ(h.ui.opened.size(), 2u);
    // The empty name has replaced "before", unlike an already sent score, whose refusal leaves the
    // stored name alone.
    EXPECT_EQ(h.ui.opened[1].name, "");
    EXPECT_EQ(h.ui.opened[1].homePage, "http://saved.example/");  // not read on refusal
    EXPECT_EQ(h.ui.opened[1].comment, "");
    EXPECT_EQ(h.state.lastSentScore, -1);
}

TEST(ScoreDialog, CancelChangesNothing) {
    Harness h;
    // The cancelled result still carries typed texts, so the checks show that the command drops
    // them.
    h.ui.answers = {{DialogButton::Cancel, {"typed", "", "c", "http://x/"}}};
    h.Command(kCommandSendScore, 10);
    EXPECT_TRUE(h.sent.empty());
    EXPECT_TRUE(h.ui.messages.empty());
    EXPECT_EQ(h.state.entryName, "");
    EXPECT_EQ(h.state.entryHomePage, "http://");
    EXPECT_EQ(h.state.lastSentScore, -1);
}

TEST(ScoreDialog, FieldsAreCutToTheirByteLimitsAtCharacterBoundaries) {
    ScoreDialogState state;
    std::vector<SendRecord> sent;
    // The typed texts are 21, 100 and 57 bytes long; the limits are 19 for the name, 79 for the
    // comment and 39 for the home page. A seventh letter would end at byte 21, so the name stops
    // at 18.
    ScoreDialogFields typed{"ＡＢＣＤＥＦＧ", "", std::string(100, 'c'), "http://" + std::string(50, 'h')};
    ASSERT_EQ(PressSend(state, 1, typed,
                        [&](const SendRecord& r) {
                            // The comma operator records the call first and then yields the result
                            // to return.
                            return sent.push_back(r), SubmitResult{true, ""};
                        }),
              SendOutcome::Sent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sendName, "ＡＢＣＤＥＦ");  // 6 of the 3-byte letters: 18 bytes
    EXPECT_EQ(sent[0].sendComment, std::string(79, 'c'));
    EXPECT_EQ(sent[0].sendUrl, "http://" + std::string(32, 'h'));
    // The state keeps the cut texts and not the typed ones, so a reopened dialog shows what was
    // really sent.
    EXPECT_EQ(state.entryName, sent[0].sendName);
    EXPECT_EQ(state.entryHomePage, sent[0].sendUrl);
    EXPECT_EQ(OpenScoreDialog(state, 1).homePage, sent[0].sendUrl);
}

TEST(ScoreDialog, AlreadySentIsCheckedBeforeTheName) {
    ScoreDialogState state;
    state.lastSentScore = 9;
    bool submitted = false;
    // Both grounds for refusal hold here, an equal score and an empty name, so the outcome tells
    // which is checked first.
    EXPECT_EQ(PressSend(state, 9, {"", "", "", ""},
                        [&](const SendRecord&) {
                            return submitted = true, SubmitResult{true, ""};
                        }),
              SendOutcome::AlreadySent);
    // 8 is below the last sent 9, so lower scores are refused like equal ones. The name is valid,
    // which leaves the score as the ground.
    EXPECT_EQ(PressSend(state, 8, {"n", "", "", ""},
                        [&](const SendRecord&) {
                            return submitted = true, SubmitResult{true, ""};
                        }),
              SendOutcome::AlreadySent);
    EXPECT_FALSE(submitted);
}

TEST(RankingCommands, RoutesTheFourCommandsAndLeavesTheRest) {
    Harness h;
    EXPECT_TRUE(h.Command(kCommandVersion, 0));
    EXPECT_EQ(h.ui.versionBoxes, 1);
    EXPECT_TRUE(h.Command(kCommandRankingPage, 0));
    EXPECT_TRUE(h.Command(kCommandHomePage, 0));
    EXPECT_TRUE(h.Command(kCommandRankingPage, 0));  // the home-page flag was cleared
    EXPECT_EQ(h.openedUrls,
              (std::vector<std::string>{"http://r.example/home/quorral/ranking.html", "http://maker.example/",
                                        "http://r.example/home/quorral/ranking.html"}));
    EXPECT_FALSE(h.state.openHomePage);
    // False tells the caller to handle the id itself, as a window's message handler does by
    // passing it on.
    for (uint16_t other : {40006, 65535, 1, 1013, 1015}) EXPECT_FALSE(h.Command(other, 0)) << other;
    EXPECT_TRUE(h.ui.messages.empty());
}

TEST(RankingCommands, PageThatCannotBeOpenedIsReportedAndPlayGoesOn) {
    Harness h;
    h.browserWorks = false;
    EXPECT_TRUE(h.Command(kCommandHomePage, 0));
    ASSERT_EQ(h.ui.messages.size(), 1u);
    // Searching for the parts leaves the wording around the address and the reason free to change.
    EXPECT_NE(h.ui.messages[0].find("http://maker.example/"), std::string::npos);
    EXPECT_NE(h.ui.messages[0].find("no browser"), std::string::npos);
    EXPECT_EQ(h.ui.captions[0], "Error");
    EXPECT_FALSE(h.state.openHomePage);
}

// The best run goes to the score's new entry once, after "Send OK!", and a run refused leaves
// the score sent.
TEST(ScoreDialog, TheRunIsSentOnceAfterSendOkAndARefusedRunLeavesTheScoreSent) {
    struct Case {
        const char* what;
        bool sendRun;               // the setting: a run goes along
        // Empty when the answer names no entry; then no run goes out even with the setting on.
        std::optional<int64_t> id;  // what the score's answer named
        SubmitResult runAnswer;
        // Holds the entry of a refused run too, since the run is recorded before its answer is
        // given.
        std::vector<int64_t> runsSent;  // the entries a run went to
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"sent along", true, 8, {true, "", {}}, {8}, {kMessageSendOk}},
        {"refused",
         true,
         8,
         {false, "the entry already has its run", {}},
         {8},
         {kMessageSendOk, std::string(kMessageRunFailed) + "the entry already has its run"}},
        {"old server", true, std::nullopt, {true, "", {}}, {}, {kMessageSendOk}},
        {"setting off", false, 8, {true, "", {}}, {}, {kMessageSendOk}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh state, because a 500 sent in the case before would be refused
        // here.
        ScoreDialogState state;
        ScriptedUi ui;
        RankingServices services;
        // The third value is the entry's id, which sendRun then receives: 8 here gives {8} in
        // runsSent.
        services.submit = [&](const SendRecord&) { return SubmitResult{true, "", c.id}; };
        std::vector<int64_t> runsSent;
        // Setting off is expressed by leaving the function empty, not by a flag.
        if (c.sendRun) {
            services.sendRun = [&](int64_t entry) {
                runsSent.push_back(entry);
                return c.runAnswer;
            };
        }
        ui.answers = {Send("name")};
        RunScoreDialog(state, 500, ui, services);
        EXPECT_EQ(runsSent, c.runsSent) << c.what;
        EXPECT_EQ(ui.messages, c.messages) << c.what;
        EXPECT_EQ(state.lastSentScore, 500) << c.what << ": the score stays sent";
        ASSERT_EQ(ui.opened.size(), 1u);
        // The note follows the setting and not the server: the old server case shows it although
        // no run is sent.
        EXPECT_EQ(ui.opened[0].runNote, c.sendRun ? kScoreDialogRunNote : "") << c.what;

        // The same score again is refused before anything is sent: no second run either.
        ui.answers = {Send("name")};
        // The one scripted answer is refused, and the dialog that comes back is cancelled by the
        // empty queue.
        RunScoreDialog(state, 500, ui, services);
        EXPECT_EQ(runsSent, c.runsSent) << c.what;
    }
}

}  // namespace
