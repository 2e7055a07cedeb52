// The real game under X with --trace and --record, on an Xvfb server of the test's own (its
// screen kept in a file, which is how pictures are taken): an open menu and the pause key hold
// the game where it is (no trace line, the ship still) and the run replays whole across them;
// "PAUSED" shows over the picture only while paused, the pad's Back pauses too; each trace line is in the file once its
// frame is done; a blank typed into the score dialog starts no game; and Exit at the title after
// a game over ends with status 0. Names start with Gl: the game draws with OpenGL, whose drivers
// leak in ways leak checking cannot excuse.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/window/Screenshot.h"
#include "support/GameProcess.h"
#include "support/SimRun.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Picture;
using testsupport::Slurp;

// The notice's box: light grey, unlike anything of the play field in the middle of the picture.
bool NoticeGrey(const uint8_t* p) {
    const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
    return lo > 150 && hi - lo < 16;
}

// Places in the window: " File" and its "Exit", "Score" and its "Send Score"; somewhere on the
// play field that no menu covers.
constexpr int kFileX = 35, kScoreX = 105, kBarY = 10, kFirstItemY = 32;
constexpr int kFieldX = 240, kFieldY = 250;

class GlXvfbPauseMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::XvfbServer::Available()) GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_TRUE(std::filesystem::exists(testsupport::GameProcess::BuiltProgram()))
            << "the helixmere program is not built";
        std::string why;
        ASSERT_TRUE(server_.Start(&why)) << why;
        dir_ = testsupport::FreshTestDir("xvfb-pause-menu");
        game_ = std::make_unique<testsupport::GameProcess>(server_.Display());
    }

    // Starts the game tracing into dir/game.jsonl and recording into dir/run.txt; the window's id.
    std::string Start(testsupport::GameProcess::Environment environment = {}) {
        testsupport::GameProcess::Launch launch;
        launch.arguments = {"--record", (dir_ / "run.txt").string(), "--trace", (dir_ / "game.jsonl").string()};
        environment.emplace_back("XDG_CONFIG_HOME", (dir_ / "config").string());  // no settings file
        launch.environment = std::move(environment);
        game_->Start(launch);
        window_ = game_->WaitForWindow(15s);
        if (window_.empty()) return {};
        // Keys go to the window under the pointer (there is no window manager); the first
        // frames may still build the overlay's glyphs.
        Xdotool("mousemove --window " + window_ + " " + std::to_string(kFieldX) + " " + std::to_string(kFieldY));
        std::this_thread::sleep_for(1500ms);
        return window_;
    }

    std::string Xdotool(const std::string& args) { return testsupport::Xdotool(server_.Display(), args); }
    void Click(int x, int y) { testsupport::ClickWindow(server_.Display(), window_, x, y); }
    void Press(const std::string& key) {
        testsupport::HoldKey(server_.Display(), key, 150ms, window_);
        std::this_thread::sleep_for(100ms);
    }

    std::string Trace() { return Slurp(dir_ / "game.jsonl"); }
    long Frames() {
        const std::string t = Trace();
        return std::count(t.begin(), t.end(), '\n');
    }
    bool WaitForFrames(long frames, std::chrono::seconds limit) {
        for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
            if (Frames() >= frames) return true;
            if (game_->Exited()) return false;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Space until a game runs (a press while the loading picture shows is not seen).
    bool StartPlaying() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Press("space");
            if (WaitForFrames(1, 2s)) return true;
        }
        return false;
    }

    // The window's picture (menu bar included) from the server's screen file.
    Picture Capture() {
        testsupport::WindowGeometry g;
        if (game_->Window(true, &g).empty()) return {};
        return server_.Capture(g);
    }
    // Notice-grey pixels in the middle of the picture below the menu bar.
    static int NoticePixels(const Picture& p) {
        const int bar = p.height - 360;
        return p.Count(p.width / 2 - 60, bar + 150, p.width / 2 + 60, bar + 210, NoticeGrey);
    }

    testsupport::XvfbServer server_;
    std::filesystem::path dir_;
    std::unique_ptr<testsupport::GameProcess> game_;  // ends before the server
    std::string window_;
};

TEST_F(GlXvfbPauseMenuTest, AnOpenMenuAndThePauseKeyHoldTheGameThatThenGoesOnAndReplaysWhole) {
    ASSERT_FALSE(Start().empty()) << "the game window did not appear";
    ASSERT_TRUE(StartPlaying()) << "space did not start a game";
    ASSERT_TRUE(WaitForFrames(40, 10s));

    // File opened for two seconds: no frame runs, the ship stays where it was.
    Click(kFileX, kBarY);
    const std::string menuOpened = Trace();
    std::this_thread::sleep_for(2s);
    const Picture menu = Capture();
    wnd::WritePng(HELIXMERE_BINARY_DIR "/xvfb-menu-open.png", menu.rgba, menu.width, menu.height);
    EXPECT_TRUE(Trace() == menuOpened) << "frames ran behind the open menu: " << Frames() << " lines, not "
                                       << std::count(menuOpened.begin(), menuOpened.end(), '\n');
    Click(kFieldX, kFieldY);  // closes the menu
    const long afterMenu = Frames();
    ASSERT_TRUE(WaitForFrames(afterMenu + 20, 10s)) << "the game did not go on after the menu closed";

    // P pauses: no frame, "PAUSED" over the picture; each line already whole in the file.
    Press("p");
    const std::string paused = Trace();
    ASSERT_FALSE(paused.empty());
    EXPECT_EQ(paused.back(), '\n') << "the last frame's line is not whole in the file";
    std::this_thread::sleep_for(1500ms);
    const Picture noticed = Capture();
    wnd::WritePng(HELIXMERE_BINARY_DIR "/xvfb-paused.png", noticed.rgba, noticed.width, noticed.height);
    EXPECT_TRUE(Trace() == paused) << "frames ran while paused: " << Frames() << " lines, not "
                                   << std::count(paused.begin(), paused.end(), '\n');
    EXPECT_GT(NoticePixels(noticed), 300) << "no PAUSED notice on the picture";

    // P again: the game goes on, the notice is gone.
    Press("p");
    const long resumed = Frames();
    ASSERT_TRUE(WaitForFrames(resumed + 20, 10s)) << "the game did not go on after the second P";
    const Picture running = Capture();
    wnd::WritePng(HELIXMERE_BINARY_DIR "/xvfb-resumed.png", running.rgba, running.width, running.height);
    EXPECT_LT(NoticePixels(running), 100) << "the PAUSED notice stayed";

    game_->Signal(SIGTERM);  // SDL turns it into a quit request, as the close box is
    ASSERT_EQ(game_->WaitForExit(15s), 0) << game_->Messages();
    const std::string played = Trace();
    // What the file held while paused is the run up to the paused frame, whole.
    EXPECT_EQ(played.compare(0, paused.size(), paused), 0) << "the trace changed lines written before the pause";
    // The record replays to the game's own trace, menu and pause included.
    ASSERT_EQ(testsupport::RunSim({"--keys", (dir_ / "run.txt").string(), "--trace"}, dir_), 0) << Slurp(dir_ / "err");
    EXPECT_TRUE(Slurp(dir_ / "out") == played) << "the replay's trace differs from the game's";
}

TEST_F(GlXvfbPauseMenuTest, ThePadsBackButtonPausesAsThePauseKeyDoes) {
    // Start starts the game; Back is pressed in frame 60.
    std::ofstream(dir_ / "pad.txt") << "0-10:start\n60-61:back\n";
    ASSERT_FALSE(Start({{"HELIXMERE_TEST_GAMEPAD", (dir_ / "pad.txt").string()},
                        // No window manager gives the window the focus here.
                        {"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"}})
                     .empty())
        << "the game window did not appear";
    ASSERT_TRUE(WaitForFrames(60, 20s)) << "the pad did not start a game";
    std::this_thread::sleep_for(1s);
    const long paused = Frames();
    EXPECT_LT(paused, 70) << "Back did not pause";
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Frames(), paused) << "frames ran while paused";
    EXPECT_GT(NoticePixels(Capture()), 300) << "no PAUSED notice on the picture";
    // The pause key lets the game go on from the pad's pause.
    Press("p");
    EXPECT_TRUE(WaitForFrames(paused + 20, 10s)) << "P did not let the game go on";
    game_->Signal(SIGTERM);
    EXPECT_EQ(game_->WaitForExit(15s), 0) << game_->Messages();
}

TEST_F(GlXvfbPauseMenuTest, ABlankTypedIntoTheScoreDialogAtTheTitleStartsNoGame) {
    ASSERT_FALSE(Start().empty()) << "the game window did not appear";
    const Picture title = Capture();
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        Click(kScoreX, kBarY);
        Click(kScoreX + 15, kFirstItemY);  // "Send Score"
        std::this_thread::sleep_for(500ms);
        const Picture now = Capture();
        int changed = 0;
        if (now.width == title.width && now.height == title.height)
            for (size_t i = 0; i < now.rgba.size(); i += 4) changed += now.rgba[i] != title.rgba[i];
        opened = changed > 5000;
        if (!opened) Click(kFieldX, kFieldY);  // closes a menu left open
    }
    ASSERT_TRUE(opened) << "Send Score did not open the dialog";
    // Tab to the name field, "a b", then Enter (CANSEL).
    for (const char* key : {"Tab", "a", "space", "b", "Return"}) Press(key);
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(Frames(), 0) << "the dialog's space started a game";
    // The title still starts a game with space of its own.
    EXPECT_TRUE(StartPlaying()) << "space did not start a game after the dialog";
    game_->Signal(SIGTERM);
    EXPECT_EQ(game_->WaitForExit(15s), 0) << game_->Messages();
}

TEST_F(GlXvfbPauseMenuTest, ExitAtTheTitleAfterAGameOverEndsWithStatusZero) {
    ASSERT_FALSE(Start().empty()) << "the game window did not appear";
    ASSERT_TRUE(StartPlaying()) << "space did not start a game";
    // Left alone the ship is shot down in well under a minute of frames; the title follows.
    bool over = false;
    for (auto until = std::chrono::steady_clock::now() + 180s; !over && std::chrono::steady_clock::now() < until;) {
        over = Trace().find("\"fc\":-1,") != std::string::npos;
        if (!over) std::this_thread::sleep_for(500ms);
        ASSERT_FALSE(game_->Exited());
    }
    ASSERT_TRUE(over) << "no game over";
    std::this_thread::sleep_for(500ms);
    int status = -1;
    for (int attempt = 0; attempt < 5 && status < 0; ++attempt) {
        Click(kFieldX, kFieldY);  // closes a menu left open by an earlier attempt
        Click(kFileX, kBarY);
        Click(kFileX, kFirstItemY);  // "Exit"
        status = game_->WaitForExit(3s);
    }
    EXPECT_EQ(status, 0) << game_->Messages();
}

}  // namespace
