// The real game under X: a run played from a virtual gamepad and recorded, then watched with
// --replay, shows the same pictures at frames 1000 and 3000 and traces the same frames; Right
// arrow held runs the replay faster without changing a picture; F9 saves the best run, which
// the simulator replays to its score. Names start with Gl: the game
// draws with OpenGL, whose drivers leak in ways leak checking cannot excuse.

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/GameProcess.h"
#include "support/SimRun.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Slurp;

// The pad's script survives past frame 3000 with this seed (planned with helixmere-sim).
const std::filesystem::path kPad = HELIXMERE_SOURCE_DIR "/tests/app/replay_3000.pad";
constexpr const char* kSeed = "4242";

class GlXvfbReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = testsupport::SharedXvfbDisplay();
        if (display_.empty()) GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set (test.sh starts Xvfb and sets it)";
        dir_ = testsupport::FreshTestDir("xvfb-replay");
    }

    // Runs the game with `arguments` until frame 3000's picture is written (as dir/<name>-K.png),
    // then ends it as the close box does; the window's title while it played ("" when no window
    // appeared).
    std::string RunUntilFrame3000(const std::string& name, std::vector<std::string> arguments,
                                  testsupport::GameProcess::Environment environment, bool holdRight) {
        testsupport::GameProcess game(display_);
        testsupport::GameProcess::Launch launch;
        if (holdRight) launch.windowName = "^Helixmere - Replay$";  // the title says so
        launch.arguments = std::move(arguments);
        environment.emplace_back("XDG_CONFIG_HOME", (dir_ / "config").string());
        environment.emplace_back("HELIXMERE_TEST_SHOTS", "1000:" + Shot(name, 1000) + ";3000:" + Shot(name, 3000));
        launch.environment = std::move(environment);
        game.Start(launch);
        const std::string window = game.WaitForWindow(15s, false);
        if (window.empty()) return {};
        std::string title = "(no title read)";
        for (auto until = std::chrono::steady_clock::now() + 150s; std::chrono::steady_clock::now() < until &&
                                                                   !std::filesystem::exists(Shot(name, 3000)) &&
                                                                   !game.Exited();) {
            // Pressed again and again: a press sent before the window listens is lost.
            if (holdRight) testsupport::Xdotool(display_, "keydown --window " + window + " Right");
            if (std::filesystem::exists(Shot(name, 1000)) && title == "(no title read)")
                title = testsupport::Xdotool(display_, "getwindowname " + window);
            std::this_thread::sleep_for(500ms);
        }
        if (holdRight) testsupport::Xdotool(display_, "keyup --window " + window + " Right");
        std::this_thread::sleep_for(300ms);  // the picture written whole
        game.Signal(SIGTERM);
        EXPECT_EQ(game.WaitForExit(15s), 0) << game.Messages();
        return title;
    }

    std::string Shot(const std::string& name, int frame) const {
        return (dir_ / (name + "-" + std::to_string(frame) + ".png")).string();
    }

    // The first `count` lines of a trace file.
    static std::string Lines(const std::filesystem::path& file, int count) {
        std::istringstream in(Slurp(file));
        std::string out;
        for (std::string line; count-- > 0 && std::getline(in, line);) out += line + "\n";
        return out;
    }

    std::string display_;
    std::filesystem::path dir_;
};

TEST_F(GlXvfbReplayTest, AReplayShowsTheLiveRunsPicturesAtFramesOneAndThreeThousand) {
    const std::filesystem::path record = dir_ / "run.txt";
    const std::string liveTitle =
        RunUntilFrame3000("live", {"--record", record.string(), "--trace", (dir_ / "live.jsonl").string()},
                          {{"HELIXMERE_TEST_GAMEPAD", kPad.string()},
                           {"HELIXMERE_TEST_SEED", kSeed},
                           // No window manager gives the window the focus here.
                           {"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"}},
                          false);
    ASSERT_FALSE(liveTitle.empty()) << "the game window did not appear";
    ASSERT_TRUE(std::filesystem::exists(Shot("live", 3000))) << "the live run did not reach frame 3000\n"
                                                             << Slurp(record);
    const std::string recorded = Slurp(record);
    ASSERT_NE(recorded.find("\nrules:"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("\nframes:"), std::string::npos) << recorded;

    const std::string replayTitle = RunUntilFrame3000(
        "replay", {"--replay", record.string(), "--trace", (dir_ / "replay.jsonl").string()}, {}, true);
    ASSERT_FALSE(replayTitle.empty()) << "the replay's window did not appear";
    EXPECT_NE(replayTitle.find("Replay"), std::string::npos) << replayTitle;
    EXPECT_EQ(liveTitle.find("Replay"), std::string::npos) << liveTitle;
    for (int frame : {1000, 3000}) {
        ASSERT_TRUE(std::filesystem::exists(Shot("replay", frame))) << frame;
        EXPECT_TRUE(Slurp(Shot("live", frame)) == Slurp(Shot("replay", frame)))
            << "the replay's picture of frame " << frame << " differs from the live run's";
    }
    EXPECT_EQ(Lines(dir_ / "replay.jsonl", 3001), Lines(dir_ / "live.jsonl", 3001));
}

// A game played to its game over is kept in memory: F9 writes it under XDG_DATA_HOME, named by
// date and score, and the simulator replays the file to that game over and that score.
TEST_F(GlXvfbReplayTest, FNineSavesTheBestRunWhichReplaysToItsScore) {
    std::ofstream(dir_ / "fire.pad") << "0-5:start\n0-3000:a\n";  // fires, never steers: shot down
    testsupport::GameProcess game(display_);
    testsupport::GameProcess::Launch launch;
    launch.arguments = {"--trace", (dir_ / "game.jsonl").string()};
    launch.environment = {{"XDG_CONFIG_HOME", (dir_ / "config").string()},
                          {"XDG_DATA_HOME", (dir_ / "data").string()},
                          {"HELIXMERE_TEST_GAMEPAD", (dir_ / "fire.pad").string()},
                          {"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"}};
    game.Start(launch);
    const std::string window = game.WaitForWindow(15s, false);
    ASSERT_FALSE(window.empty()) << "the game window did not appear";
    // The game over: the trace's counter goes to -1 and no frame follows.
    for (auto until = std::chrono::steady_clock::now() + 90s; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(500ms)) {
        const std::string trace = Slurp(dir_ / "game.jsonl");
        if (trace.find("\"fc\":-1,") != std::string::npos) break;
    }
    const std::filesystem::path runs = dir_ / "data" / "helixmere" / "runs";
    EXPECT_FALSE(std::filesystem::exists(runs)) << "nothing is written unless asked";
    std::this_thread::sleep_for(500ms);
    testsupport::HoldKey(display_, "F9", 200ms, window);
    for (auto until = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < until && !std::filesystem::exists(runs);)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(300ms);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(15s), 0) << game.Messages();

    ASSERT_TRUE(std::filesystem::exists(runs)) << "F9 wrote nothing";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(runs)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    const std::string trace = Slurp(dir_ / "game.jsonl");
    const size_t overAt = trace.find("\"fc\":-1,");
    ASSERT_NE(overAt, std::string::npos);
    const size_t lineStart = trace.rfind('\n', overAt) + 1;
    const std::string overLine = trace.substr(lineStart, trace.find('\n', overAt) - lineStart);
    const std::string score = overLine.substr(overLine.find("\"score\":") + 8);
    const std::string scoreDigits = score.substr(0, score.find(','));
    EXPECT_TRUE(name.starts_with("helixmere-20")) << name;
    EXPECT_TRUE(name.ends_with("-score-" + scoreDigits + ".txt")) << name << " for score " << scoreDigits;

    const int64_t frames = std::count(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n') + 1;
    ASSERT_EQ(testsupport::RunSim({"--keys", files[0].string(), "--summary"}, dir_), 0) << Slurp(dir_ / "err");
    EXPECT_EQ(Slurp(dir_ / "out"), "{\"frames\":" + std::to_string(frames) + ",\"score\":" + scoreDigits +
                                       ",\"best\":" + scoreDigits + ",\"gameover\":true}\n");
}

}  // namespace
