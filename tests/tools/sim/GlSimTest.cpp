// The simulator drawing with OpenGL (SDL's offscreen driver): pictures of named frames, and a
// drawn run that matches the recorded one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/sim/SimFixture.h"

namespace {

using testsupport::Slurp;

using simtest::Outcome;

// Runs the simulator with --gl in the test's own folder and checks its pictures and its trace. The
// shot tests read picture sizes straight from the PNG header, without decoding the image. The last
// test compares a drawn run with an undrawn one given the same frames and keys, so drawing must
// leave the traced state alone.
class GlSimProgram : public simtest::SimRunTest {
protected:
    GlSimProgram() : SimRunTest("gl-sim-test") {}
};

// Width and height of a PNG file, from its header.
bool PngSize(const std::string& bytes, uint32_t* w, uint32_t* h) {
    // A PNG starts with an 8-byte signature, then a 4-byte chunk length, the type "IHDR" at 12,
    // the width at 16 and the height at 20. The 24 bytes required here are just enough to read
    // both.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // Each byte goes through uint8_t first because a signed char would sign-extend. A width of 480
    // is stored as 00 00 01 E0, and 256 + 224 gives 480.
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
    };
    *w = be32(16);
    *h = be32(20);
    return true;
}

TEST_F(GlSimProgram, ShotsWriteTheBackBufferOfTheNamedFramesAsPng) {
    const std::string first = (dir / "f0.png").string(), third = (dir / "f2.png").string();
    // Frames count from 0, so a run of 3 frames has frame 2 as its last one.
    const Outcome o = Run({"--gl", "--frames", "3", "--shot", "0:" + first, "--shot", "2:" + third});
    ASSERT_EQ(o.status, 0) << o.err;
    for (const std::string& file : {first, third}) {
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(PngSize(Slurp(file), &w, &h)) << file;
        EXPECT_EQ(w, 480u);
        EXPECT_EQ(h, 360u);
    }
}

TEST_F(GlSimProgram, AShotOfAFrameTheRunNeverReachesFails) {
    const Outcome o = Run({"--gl", "--frames", "2", "--shot", "5:" + (dir / "f5.png").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("the run ended before frame 5"), std::string::npos) << o.err;
}

TEST_F(GlSimProgram, DrawingWithOpenGLAndShootingTheTitleChangeNothingOfTheRun) {
    const std::string title = (dir / "title.png").string();
    const std::vector<std::string> common{"--frames", "30", "--trace", "--keys", "0-29:shift,right"};
    std::vector<std::string> gl{"--gl", "--shot", "title:" + title};
    // The shared options are appended unchanged, so --gl and --shot are the only differences
    // between the two runs.
    gl.insert(gl.end(), common.begin(), common.end());
    const Outcome drawn = Run(gl);
    const Outcome recorded = Run(common);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_EQ(drawn.lines, recorded.lines);
    EXPECT_GT(std::filesystem::file_size(title), 1000u);
}

}  // namespace
