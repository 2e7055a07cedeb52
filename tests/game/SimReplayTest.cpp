// Whole games replayed by helixmere-sim from scripted keys: firing all along, the ship is
// wrecked by the stage's enemies; the game over keeps the score as the best and the title screen
// runs again, and space held through it starts the next game at once.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/SimRun.h"

namespace {

struct TraceLine {
    long frame, fc, score, best, hp;
};

// Runs the simulator with --trace; the frames' counters, scores and hit points.
std::vector<TraceLine> Replay(std::vector<std::string> args, int* status) {
    const std::filesystem::path dir = testsupport::FreshTestDir("sim-replay");
    args.insert(args.begin(), "--trace");
    *status = testsupport::RunSim(args, dir);
    std::ifstream in(dir / "out");
    std::vector<TraceLine> lines;
    const std::regex shape(R"(^\{"frame":(\d+),"fc":(-?\d+),"rng":\d+,"score":(-?\d+),"best":(-?\d+),.*"hp":(-?\d+),)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, shape)) continue;
        lines.push_back({std::stol(m[1]), std::stol(m[2]), std::stol(m[3]), std::stol(m[4]), std::stol(m[5])});
    }
    return lines;
}

class SimReplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(testsupport::kSimulator)) << "helixmere-sim is not built";
    }
};

TEST_F(SimReplay, AGameOverKeepsTheScoreAsTheBestAndTheTitleScreenRunsAgain) {
    // Space starts the first game; without it on the title screen that follows, the run ends.
    int status = -1;
    const auto lines = Replay({"--frames", "4000", "--keys", "0-0:space;0-3999:shift", "--no-auto-start"}, &status);
    EXPECT_EQ(status, 0);
    ASSERT_GT(lines.size(), 100u);
    const TraceLine& last = lines.back();
    // The game-over frame: -2 stepped to -1, the ship's marker, the best score raised.
    EXPECT_EQ(last.fc, -1);
    EXPECT_EQ(last.hp, -100000);
    EXPECT_GT(last.score, 0);
    EXPECT_EQ(last.best, last.score);
    EXPECT_LT(last.frame, 3999) << "the ship was never wrecked";
    // Until then the best score stayed 0 and the counter ran on from 1.
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
        EXPECT_EQ(lines[k].best, 0) << k;
        EXPECT_EQ(lines[k].fc, static_cast<long>(k) + 1) << k;
    }
}

TEST_F(SimReplay, SpaceHeldThroughTheGameOverStartsTheNextGameOnTheFirstTitleFrame) {
    int status = -1;
    const auto lines = Replay({"--frames", "2000", "--keys", "0-1999:shift,space", "--no-auto-start"}, &status);
    EXPECT_EQ(status, 0);
    size_t over = 0;
    while (over < lines.size() && lines[over].fc != -1) ++over;
    ASSERT_LT(over + 1, lines.size()) << "no game over followed by more frames";
    const long best = lines[over].score;
    EXPECT_GT(best, 0);
    // The very next frame is the new game's first: counter 0 stepped to 1, score 0, full health.
    const TraceLine& next = lines[over + 1];
    EXPECT_EQ(next.fc, 1);
    EXPECT_EQ(next.score, 0);
    EXPECT_EQ(next.hp, 500);
    EXPECT_EQ(next.best, best);
    EXPECT_EQ(lines.back().best, best);
}

}  // namespace
