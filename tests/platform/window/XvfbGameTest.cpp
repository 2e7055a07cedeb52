// The real game in a real X window (the Xvfb server that test.sh starts): "Exit" in the menu
// and a quit request end the process with status 0. Names start with Gl: the game draws with
// OpenGL, whose drivers leak in ways leak checking cannot excuse.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/GameProcess.h"

namespace {

using namespace std::chrono_literals;

class GlXvfbGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = testsupport::SharedXvfbDisplay();
        if (display_.empty()) GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set (test.sh starts Xvfb and sets it)";
        game_ = std::make_unique<testsupport::GameProcess>(display_);
        // An X server without -noreset resets (pointer and all) whenever its last client leaves;
        // one connection held open for the whole test keeps it from resetting between commands.
        keeper_ = fork();
        if (keeper_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            execlp("xdotool", "xdotool", "sleep", "600", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(200ms);
    }

    void TearDown() override {
        game_.reset();
        if (keeper_ > 0) {
            kill(keeper_, SIGKILL);
            waitpid(keeper_, nullptr, 0);
        }
    }

    // Starts the game on the Xvfb display and waits for its window; returns the X window id.
    std::string StartGame() {
        // With no window manager the window only learns of the pointer when it enters: park
        // it outside the window's place first.
        Xdotool("mousemove 0 0");
        game_->Start();
        const std::string id = game_->WaitForWindow(10s, false);
        // The window is there; give the first frames a moment to draw the bar.
        if (!id.empty()) std::this_thread::sleep_for(300ms);
        return id;
    }

    std::string Xdotool(const std::string& args) { return testsupport::Xdotool(display_, args); }

    void Click(const std::string& window, int x, int y) { testsupport::ClickWindow(display_, window, x, y); }

    std::string display_;
    std::unique_ptr<testsupport::GameProcess> game_;
    pid_t keeper_ = -1;
};

// One test case, so that no two of these games share the display's pointer at once.
TEST_F(GlXvfbGameTest, ExitInTheMenuAndAQuitRequestEachEndTheGameWithStatusZero) {
    std::string window = StartGame();
    ASSERT_FALSE(window.empty()) << "the game window did not appear";
    // The first frames may still be building the overlay's glyphs: try the menu a few times.
    int status = -1;
    for (int attempt = 0; attempt < 5 && status < 0; ++attempt) {
        Click(window, 240, 200);  // closes a menu left open by an earlier attempt
        Click(window, 35, 10);    // " File"
        Click(window, 35, 32);    // "Exit", the menu's first item
        status = game_->WaitForExit(3s);
    }
    EXPECT_EQ(status, 0) << "Exit";
    // The machine's own renderer (a hardware driver or llvmpipe) is the hardware-class device:
    // the game starts without any box.
    EXPECT_EQ(game_->Messages(), "");

    window = StartGame();
    ASSERT_FALSE(window.empty()) << "the game window did not appear";
    game_->Signal(SIGTERM);  // SDL turns it into a quit request, as the close box is
    EXPECT_EQ(game_->WaitForExit(10s), 0) << "quit request";
}

}  // namespace
