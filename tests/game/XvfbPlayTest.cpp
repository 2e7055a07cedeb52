// The game binary played in a real X window: the title picture, space starts a game, Shift
// fires and an arrow steers, and the pictures show the ship, its shots, the bars and the yellow
// score line; a quit request ends the process with status 0. The test runs its own Xvfb server
// whose screen is kept in a file (XWD format), which is how the pictures are taken. Names start
// with Gl: the game draws with OpenGL, whose drivers leak in ways leak checking cannot excuse.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/window/Screenshot.h"
#include "support/GameProcess.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Picture;

bool Lit(const uint8_t* p) { return p[0] + p[1] + p[2] > 150; }
bool Yellow(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; }
bool Green(const uint8_t* p) { return p[1] > 100 && p[1] > 2 * p[0] && p[1] > 2 * p[2]; }
bool Cyan(const uint8_t* p) { return p[2] > 160 && p[1] > 140 && p[0] < 130; }

class GlXvfbPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::XvfbServer::Available()) GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_TRUE(std::filesystem::exists(testsupport::GameProcess::BuiltProgram()))
            << "the helixmere program is not built";
        std::string why;
        ASSERT_TRUE(server_.Start(&why)) << why;
        game_ = std::make_unique<testsupport::GameProcess>(server_.Display());
    }

    // Starts the game and waits for its window.
    bool StartGame() {
        game_->Start();
        return !game_->WaitForWindow(10s).empty();
    }

    std::string Window() { return game_->Window(); }
    std::string Xdotool(const std::string& args) { return testsupport::Xdotool(server_.Display(), args); }

    // The window's client area from the server's screen file.
    Picture Capture() {
        testsupport::WindowGeometry g;
        if (game_->Window(true, &g).empty()) return {};
        return server_.Capture(g);
    }

    void Hold(const std::string& key, std::chrono::milliseconds time) {
        testsupport::HoldKey(server_.Display(), key, time);
    }

    testsupport::XvfbServer server_;
    std::unique_ptr<testsupport::GameProcess> game_;  // ends before the server
};

TEST_F(GlXvfbPlayTest, TitleThenSpaceStartsAGameThatShowsShipShotsBarsAndScoreAndAQuitEndsIt) {
    ASSERT_TRUE(StartGame()) << "the game window did not appear";

    // The loading and then the title picture fill the client area below the menu bar; no score
    // line yet.
    Picture title;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(100ms);
        // Keys go to the window under the pointer (there is no window manager).
        const std::string window = Window();
        if (!window.empty()) Xdotool("mousemove --window " + window + " 240 300");
        title = Capture();
        if (title.height > 360 && title.Count(0, title.height - 360, title.width, title.height, Lit) > 5000) break;
    }
    ASSERT_GT(title.height, 360) << "the game's window: " << game_->LastGeometry();
    const int bar = title.height - 360;  // the menu bar's height
    wnd::WritePng(HELIXMERE_BINARY_DIR "/xvfb-title.png", title.rgba, title.width, title.height);
    EXPECT_GT(title.Count(0, bar, title.width, title.height, Lit), 5000);
    EXPECT_EQ(title.Count(10, bar + 27, 150, bar + 45, Yellow), 0);

    // Space starts the game and the score line appears; a press while the loading picture still
    // shows (a slow build loads for seconds) is not seen by the title screen, so press again.
    bool started = false;
    for (int attempt = 0; attempt < 10 && !started; ++attempt) {
        Hold("space", 200ms);
        std::this_thread::sleep_for(500ms);
        const Picture now = Capture();
        started = now.height == title.height && now.Count(10, bar + 27, 150, bar + 45, Yellow) > 50;
    }
    ASSERT_TRUE(started) << "space did not start a game";
    Xdotool("keydown shift");
    Hold("Left", 500ms);
    std::this_thread::sleep_for(700ms);
    const Picture play = Capture();
    Xdotool("keyup shift");
    wnd::WritePng(HELIXMERE_BINARY_DIR "/xvfb-play.png", play.rgba, play.width, play.height);
    ASSERT_EQ(play.height, title.height);

    // The yellow score line at (10, 27) of the back buffer, the green life bar across the top.
    EXPECT_GT(play.Count(10, bar + 27, 150, bar + 45, Yellow), 50);
    EXPECT_GT(play.Count(0, bar, play.width, bar + 18, Green), 1500);
    // The ship low on the left half (it started in the middle and steered left), shots above it.
    EXPECT_GT(play.Count(0, bar + 260, 240, bar + 350, Lit), 150);
    EXPECT_GT(play.Count(0, bar + 50, play.width, bar + 300, Cyan), 30);

    // The machine's own renderer (a hardware driver or llvmpipe) is the hardware-class device:
    // the game got here without any box.
    EXPECT_EQ(game_->Messages(), "");

    game_->Signal(SIGTERM);  // SDL turns it into a quit request, as the close box is
    EXPECT_EQ(game_->WaitForExit(10s), 0);
}

}  // namespace
