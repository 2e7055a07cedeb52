// The message queue of the window system: posting, sending, peeking, WM_QUIT last, destroying.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/window/HeadlessWindowSystem.h"

namespace {

using ::testing::ElementsAre;

class MessageQueueTest : public ::testing::Test {
protected:
    MessageQueueTest() {
        // Each message is recorded before it is handled. Closing goes to DefWindowProc, which
        // destroys the window and so calls back in here with WM_DESTROY while WM_CLOSE is still
        // being handled.
        window = windows.CreateWindow({"Helixmere"}, [this](wnd::Window* w, uint32_t m, wnd::WParam wp, wnd::LParam) {
            received.push_back(m);
            if (m == wnd::WM_CLOSE) return windows.DefWindowProc(w, m, wp, 0);
            // The answer depends on wParam, so a test can tell the procedure's own result from a
            // default: 41 gives 42.
            return static_cast<wnd::LResult>(wp + 1);
        });
    }
    wnd::HeadlessWindowSystem windows;
    wnd::Window* window = nullptr;
    std::vector<uint32_t> received;
};

TEST_F(MessageQueueTest, PostedMessagesComeOutInOrderAndWmQuitOnlyAfterThem) {
    windows.PostMessage(window, wnd::WM_COMMAND, 1011, 0);
    windows.PostQuitMessage(3);
    // Posted after the quit and still delivered before it: the quit waits until no posted message
    // is left.
    windows.PostMessage(window, wnd::WM_COMMAND, 1012, 0);

    wnd::Message m;
    ASSERT_TRUE(windows.PeekMessage(&m, false));  // looking does not take it
    EXPECT_EQ(m.wParam, 1011u);
    ASSERT_TRUE(windows.GetMessage(&m));
    EXPECT_EQ(m.wParam, 1011u);
    ASSERT_TRUE(windows.GetMessage(&m));
    EXPECT_EQ(m.wParam, 1012u);
    // False means WM_QUIT, but the message is filled in all the same, with the exit code in
    // wParam.
    EXPECT_FALSE(windows.GetMessage(&m));
    EXPECT_EQ(m.message, wnd::WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(m.window, nullptr);
    // Taking the quit used it up, so it is not reported a second time.
    EXPECT_FALSE(windows.PeekMessage(&m, true));
}

TEST_F(MessageQueueTest, SendCallsTheProcedureAtOnceAndDispatchDeliversAPostedMessage) {
    EXPECT_EQ(windows.SendMessage(window, wnd::WM_COMMAND, 41, 0), 42);
    windows.PostMessage(window, wnd::WM_COMMAND, 9, 0);
    // One entry, from the send: posting alone must not call the procedure.
    EXPECT_THAT(received, ElementsAre(wnd::WM_COMMAND));
    wnd::Message m;
    ASSERT_TRUE(windows.PeekMessage(&m, true));
    EXPECT_EQ(windows.DispatchMessage(m), 10);
    EXPECT_THAT(received, ElementsAre(wnd::WM_COMMAND, wnd::WM_COMMAND));
}

TEST_F(MessageQueueTest, DefaultCloseDestroysTheWindowOnceAndItThenReceivesNothing) {
    windows.SendMessage(window, wnd::WM_CLOSE, 0, 0);
    EXPECT_THAT(received, ElementsAre(wnd::WM_CLOSE, wnd::WM_DESTROY));
    EXPECT_FALSE(window->IsAlive());
    EXPECT_FALSE(windows.DestroyWindow(window));  // a second destroy is harmless
    // A live window would answer 2 here; 0 shows that the procedure was not called.
    EXPECT_EQ(windows.SendMessage(window, wnd::WM_COMMAND, 1, 0), 0);
    EXPECT_THAT(received, ElementsAre(wnd::WM_CLOSE, wnd::WM_DESTROY));
}

TEST_F(MessageQueueTest, AWaitWithoutLimitOnAnEmptyHeadlessQueueEndsWithWmQuit) {
    wnd::Message m;
    EXPECT_FALSE(windows.GetMessage(&m));
    EXPECT_EQ(m.message, wnd::WM_QUIT);
    // Nobody asked to quit, so the code is 1. Without this ending a headless run would wait
    // forever.
    EXPECT_EQ(m.wParam, 1u);
}

TEST_F(MessageQueueTest, AHeadlessWaitMovesTheManualClockByItsTimeout) {
    wnd::ManualClock clock;
    wnd::HeadlessWindowSystem timed(&clock);
    // False means the timeout ran out. The 26 ms pass on the manual clock only, which keeps timing
    // exact.
    EXPECT_FALSE(timed.WaitMessage(26));
    EXPECT_EQ(clock.Milliseconds(), 26u);
    timed.PostMessage(nullptr, wnd::WM_NULL, 0, 0);
    EXPECT_TRUE(timed.WaitMessage(26));  // a waiting message ends the wait at once
    EXPECT_EQ(clock.Milliseconds(), 26u);
}

}  // namespace
