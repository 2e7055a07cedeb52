// The real game under X, played from the keyboard and from a virtual gamepad with --record and
// --trace: the simulator replays the record to the game's own trace, whole; and the pad's run
// traces exactly as the same input given as keys. Names start with Gl: the game draws with
// OpenGL, whose drivers leak in ways leak checking cannot excuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "support/GameProcess.h"
#include "support/SimRun.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Slurp;

class GlXvfbRecordedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = testsupport::SharedXvfbDisplay();
        if (display_.empty()) GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set (test.sh starts Xvfb and sets it)";
        dir_ = testsupport::FreshTestDir("xvfb-recorded-run");
        game_ = std::make_unique<testsupport::GameProcess>(display_);
    }

    // Starts the game recording into dir/run.txt and tracing into dir/game.jsonl.
    std::string Start(testsupport::GameProcess::Environment environment) {
        testsupport::GameProcess::Launch launch;
        launch.arguments = {"--record", (dir_ / "run.txt").string(), "--trace", (dir_ / "game.jsonl").string()};
        environment.emplace_back("XDG_CONFIG_HOME", (dir_ / "config").string());  // no settings file
        launch.environment = std::move(environment);
        game_->Start(launch);
        return game_->WaitForWindow(15s, false);
    }

    // Waits until the record holds `text` (lines are written as their spans end).
    bool RecordHolds(const std::string& text, std::chrono::seconds limit) {
        for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
            if (Slurp(dir_ / "run.txt").find(text) != std::string::npos) return true;
            if (game_->Exited()) return false;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Ends the game as the close box does; the record and the trace are then complete.
    void Quit() {
        game_->Signal(SIGTERM);
        ASSERT_EQ(game_->WaitForExit(15s), 0) << game_->Messages();
    }

    std::string display_;
    std::filesystem::path dir_;
    std::unique_ptr<testsupport::GameProcess> game_;
};

TEST_F(GlXvfbRecordedRunTest, TheSimulatorReplaysAKeyboardRunToTheGamesOwnTraceWhole) {
    const std::string window = Start({});
    ASSERT_FALSE(window.empty()) << "the game window did not appear";
    // Space until the game has started (its trace has a line): a slow start (a sanitizer build,
    // a loaded machine) may still be loading when the window appears.
    for (auto until = std::chrono::steady_clock::now() + 30s;
         Slurp(dir_ / "game.jsonl").empty() && std::chrono::steady_clock::now() < until;) {
        testsupport::HoldKey(display_, "space", 300ms, window);
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_FALSE(Slurp(dir_ / "game.jsonl").empty()) << "the game did not start; " << game_->Messages();
    testsupport::HoldKey(display_, "Left", 400ms, window);
    testsupport::Xdotool(display_, "keydown --window " + window + " Shift_L");
    testsupport::HoldKey(display_, "Up", 500ms, window);
    testsupport::Xdotool(display_, "keyup --window " + window + " Shift_L");
    testsupport::HoldKey(display_, "Right", 300ms, window);
    ASSERT_TRUE(RecordHolds("right", 10s)) << Slurp(dir_ / "run.txt");
    Quit();

    const std::string record = Slurp(dir_ / "run.txt");
    EXPECT_EQ(record.rfind("seed:", 0), 0u) << record;
    EXPECT_NE(record.find("shift"), std::string::npos) << record;
    EXPECT_NE(record.find("\nframes:"), std::string::npos) << record;
    const std::string played = Slurp(dir_ / "game.jsonl");
    ASSERT_FALSE(played.empty());

    // The record alone gives the seed and the length.
    ASSERT_EQ(testsupport::RunSim({"--keys", (dir_ / "run.txt").string(), "--trace"}, dir_), 0) << Slurp(dir_ / "err");
    EXPECT_EQ(Slurp(dir_ / "out"), played) << "the replay's trace differs from the game's";
}

TEST_F(GlXvfbRecordedRunTest, AVirtualGamepadPlaysAsTheSameKeysDo) {
    // Start starts the game, the D-pad and the stick steer, A fires, B is space; the pad is pulled
    // out while the stick and A are held, and nothing stays down.
    const std::string pad =
        "0-30:start\n20-60:dpleft,a\n61-90:leftx=-30000\n91-120:lefty=32000,a\n"
        "100-110:unplugged\n121-140:dpup,dpright\n141-150:leftx=5000\n151-170:b\n";
    const std::string keys =
        "0-30:space;20-60:left,shift;61-90:left;91-99:down,shift;111-120:down,shift;"
        "121-140:up,right;151-170:space";
    std::ofstream(dir_ / "pad.txt") << pad;
    const std::string window = Start({{"HELIXMERE_TEST_GAMEPAD", (dir_ / "pad.txt").string()},
                                      // No window manager gives the window the focus here.
                                      {"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"}});
    ASSERT_FALSE(window.empty()) << "the game window did not appear";
    ASSERT_TRUE(RecordHolds("151-170:space", 30s)) << Slurp(dir_ / "run.txt");
    Quit();

    const std::string played = Slurp(dir_ / "game.jsonl");
    const std::string record = Slurp(dir_ / "run.txt");
    const std::string seed = record.substr(5, record.find('\n') - 5);
    const long frames = std::count(played.begin(), played.end(), '\n');
    ASSERT_GT(frames, 170);
    ASSERT_EQ(
        testsupport::RunSim({"--keys", keys, "--seed", seed, "--frames", std::to_string(frames), "--trace"}, dir_), 0)
        << Slurp(dir_ / "err");
    EXPECT_EQ(Slurp(dir_ / "out"), played) << "the pad's run differs from the same keys' run\n" << record;
    // The pad did play: the ship fired.
    EXPECT_NE(played.find("\"fire\":1"), std::string::npos);
}

}  // namespace
