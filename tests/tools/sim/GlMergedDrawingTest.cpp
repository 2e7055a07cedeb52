// The OpenGL device merges runs of draws that differ only in their world matrix or material and
// leaves out draws wholly outside the view: frames of the full stage drawn by the simulator so
// (HELIXMERE_GL_MERGE_DRAWS=1 merges on a software rasteriser too) and with every draw sent on
// its own (HELIXMERE_GL_MERGE_DRAWS=0 HELIXMERE_GL_CULL_DRAWS=0) are the same pictures byte for
// byte. Both drawings are of the
// same data, whatever it holds. Names start with Gl: OpenGL drivers leak in ways leak checking
// cannot excuse.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "support/SimRun.h"

namespace {

// The first notice, the busiest of the middle formations, the boss's entry and its fight.
const std::vector<int> kFrames = {100, 3000, 6000, 6600};

// Plays the stage to the last frame shot, writing each shot into `dir`; the exit status.
int DrawShots(const std::filesystem::path& dir, bool merge) {
    std::vector<std::string> args = {"--data",   HELIXMERE_SOURCE_DIR "/data",
                                     "--gl",     "--invincible",
                                     "--keys",   HELIXMERE_SOURCE_DIR "/tests/replay/full_stage.keys",
                                     "--frames", std::to_string(kFrames.back() + 1)};
    for (int k : kFrames) {
        args.push_back("--shot");
        args.push_back(std::to_string(k) + ":" + (dir / (std::to_string(k) + ".png")).string());
    }
    return testsupport::RunSim(
        args, dir / "out", dir / "err",
        merge ? "HELIXMERE_GL_MERGE_DRAWS=1" : "HELIXMERE_GL_MERGE_DRAWS=0 HELIXMERE_GL_CULL_DRAWS=0");
}

TEST(GlMergedDrawing, FullStageFramesAreTheSameMergedOrNot) {
    const std::filesystem::path dir = testsupport::FreshTestDir("sim-test");
    const std::filesystem::path merged = dir / "merged", separate = dir / "separate";
    std::filesystem::create_directories(merged);
    std::filesystem::create_directories(separate);
    auto other = std::async(std::launch::async, [&] { return DrawShots(separate, false); });
    ASSERT_EQ(DrawShots(merged, true), 0) << testsupport::Slurp(merged / "err");
    ASSERT_EQ(other.get(), 0) << testsupport::Slurp(separate / "err");
    for (int k : kFrames) {
        const std::string name = std::to_string(k) + ".png";
        const std::string a = testsupport::Slurp(merged / name), b = testsupport::Slurp(separate / name);
        ASSERT_FALSE(a.empty()) << "frame " << k << " was not shot";
        EXPECT_TRUE(a == b) << "frame " << k << " differs: compare " << (merged / name) << " with "
                            << (separate / name);
    }
}

}  // namespace
