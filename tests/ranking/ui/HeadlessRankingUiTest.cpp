// With no display to draw on (the simulator's headless windows), the dialogs do not wait for
// anybody: the score dialog counts as CANSEL and messages reach the fallback boxes.

#include <gtest/gtest.h>

#include "platform/window/HeadlessWindowSystem.h"
#include "ranking/ui/ImGuiRankingUi.h"
#include "ranking/RankingTexts.h"

namespace {

TEST(HeadlessRankingUi, NothingWaitsWhenNoModalCanBeDrawn) {
    wnd::HeadlessWindowSystem windows;
    wnd::Window* window = windows.CreateWindow({}, nullptr);
    wnd::RecordingMessageBoxes boxes;
    rankingui::ImGuiRankingUi ui(windows, window, &boxes);

    ScoreDialogState state;
    int submits = 0;
    RankingServices services;
    services.submit = [&](const SendRecord&) { return ++submits, SubmitResult{true, ""}; };
    services.openUrl = [](const std::string&, std::string& error) {
        error = "no browser";
        return false;
    };
    services.rankingPageUrl = "http://ranking.example/home/quorral/ranking.html";

    EXPECT_TRUE(HandleRankingCommand(kCommandSendScore, state, 100, ui, services));
    EXPECT_TRUE(HandleRankingCommand(kCommandVersion, state, 100, ui, services));
    EXPECT_EQ(submits, 0);
    EXPECT_EQ(state.lastSentScore, -1);
    EXPECT_TRUE(boxes.shown.empty());

    // A page that cannot be opened is still reported, through the fallback.
    EXPECT_TRUE(HandleRankingCommand(kCommandRankingPage, state, 100, ui, services));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].owner, window);
    EXPECT_EQ(boxes.shown[0].caption, kPageErrorCaption);
    EXPECT_NE(boxes.shown[0].text.find("no browser"), std::string::npos);
}

}  // namespace
