// The shell's message handling: the close box and "Exit" end the process the same way; other
// commands have no action in the shell.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "ShellFixture.h"

namespace shelltest {
namespace {

using ::testing::ElementsAre;

// One way of closing the window: the message and its wParam are posted as given, with an lParam of
// 0.
struct CloseCase {
    const char* name;
    uint32_t message;
    wnd::WParam wParam;
    // The case prints as its name in test logs.
    friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class CloseTest : public ShellTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, ReleasesTheDeviceDestroysMenuAndWindowAndQuitsWithZero) {
    CreateAndClearLog();
    // Fetched before the run, because the checks below still look at this window after it has been
    // destroyed.
    wnd::Window* window = app->GetWindow();
    windows->PostMessage(window, GetParam().message, GetParam().wParam, 0);
    EXPECT_EQ(app->Run(), 0);
    // ElementsAre wants exactly these entries in this order, so a tick, a render or a present
    // before the clean-up would fail the test too.
    EXPECT_THAT(log, ElementsAre("ReleaseVolatile", "ReleaseContent", "Shutdown"));
    EXPECT_FALSE(window->IsAlive());
    EXPECT_EQ(window->GetMenu(), nullptr);
    EXPECT_EQ(app->GetDevice(), nullptr);
    EXPECT_FALSE(app->IsReady());
    EXPECT_FALSE(app->IsActive());
}

// The last case sets a bit above the low word: 0x10000 | 40006 is 0x19C46, and its low 16 bits are
// 0x9C46, which is 40006 again.
INSTANTIATE_TEST_SUITE_P(Ways, CloseTest,
                         ::testing::Values(CloseCase{"CloseBox", wnd::WM_CLOSE, 0},
                                           CloseCase{"MenuExit", wnd::WM_COMMAND, 40006},
                                           // Only the low word carries the command id.
                                           CloseCase{"MenuExitWithNotifyCode", wnd::WM_COMMAND, 0x10000 | 40006}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, OtherCommandsAndTheSpacersDoNothingInTheShell) {
    CreateAndClearLog();
    // 65535 is the largest id that fits the 16-bit command word. SendMessage gives the handler's
    // answer directly, so no loop has to run.
    for (wnd::WParam id : {65535u, 1u, 1011u, 1012u, 1014u, 1021u}) {
        EXPECT_EQ(windows->SendMessage(app->GetWindow(), wnd::WM_COMMAND, id, 0), 0) << id;
    }
    EXPECT_TRUE(app->GetWindow()->IsAlive());
    // The start-up entries were cleared above, so an entry here could only come from the commands.
    EXPECT_TRUE(log.empty());
}

TEST_F(ShellTest, TheWindowIsMadeWithTitleMenuAndClientSize) {
    CreateAndClearLog();
    const wnd::Window* window = app->GetWindow();
    EXPECT_EQ(window->Title(), "Helixmere");
    EXPECT_EQ(window->GetStyle(), kShellWindowStyle);
    ASSERT_NE(window->GetMenu(), nullptr);
    EXPECT_EQ(window->GetMenu()->Entries().size(), 6u);
    // A client rectangle starts at 0, 0, so its right and bottom edges are the width and height.
    EXPECT_EQ(window->GetClientRect(), (wnd::Rect{0, 0, 480, 360}));
    EXPECT_TRUE(windows->Windows().front()->shown);
    EXPECT_FALSE(windows->Windows().front()->cursorClipped);
}

}  // namespace
}  // namespace shelltest
