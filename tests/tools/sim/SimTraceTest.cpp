// The simulator on the real stage: the trace line's fields in their order, the steering as the
// trace shows it, --members, --data with missing files, and title screens without auto-start.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/sim/SimFixture.h"

namespace {

using simtest::Outcome;

// Runs the simulator on the real stage data and checks the text of its trace, mostly by pattern or
// exact digits. The inherited Run returns the output already split into lines, where index k is
// frame k. DataWithout builds a data folder with chosen files left out, for the tests of missing
// media, and Number reads one numeric field from a line. Some tests compare several runs that
// differ only in seed, keys or options, so a change to the trace format or the steering shows up
// here.
class SimTrace : public simtest::SimRunTest {
protected:
    SimTrace() : SimRunTest("sim-trace-test") {}

    // The real data as links, some left out.
    std::string DataWithout(const std::vector<std::string>& missing) {
        const std::filesystem::path data = dir / "data";
        std::filesystem::create_directories(data);
        for (const auto& entry : std::filesystem::directory_iterator(HELIXMERE_SOURCE_DIR "/data")) {
            const std::string name = entry.path().filename().string();
            bool skip = false;
            // Names are compared whole and with case, so "E003.x" leaves out that one entry and
            // nothing else.
            for (const std::string& m : missing) skip = skip || m == name;
            if (!skip) std::filesystem::create_symlink(entry.path(), data / name);
        }
        return data.string();
    }
};

// The number after "key": in a trace line.
double Number(const std::string& line, const std::string& key) {
    // Finds the first occurrence of the key in the line. The 3 added below covers the two quotes
    // and the colon: for "rng" the number starts 6 characters after the match.
    const size_t at = line.find("\"" + key + "\":");
    // NAN is equal to nothing, so an EXPECT_EQ or EXPECT_NEAR on a field that is missing fails
    // instead of passing on a made-up 0.
    if (at == std::string::npos) return NAN;
    return std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

TEST_F(SimTrace, EveryLineCarriesTheFieldsInTheirOrder) {
    const Outcome o = Run({"--frames", "3", "--trace"});
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.lines.size(), 3u);
    // Accepts whole numbers, decimals and exponents, so the pattern does not depend on how the
    // phase value happens to be printed.
    const std::string num = R"(-?\d+(\.\d+)?(e[-+]?\d+)?)";
    const std::string triple = R"(\[[01],[01],\d+\])";
    // The pattern is anchored at both ends and has to match the whole first line, so adding,
    // renaming or reordering a field means changing it here too. It also pins the starting state,
    // such as the ship at x 0, z -10 with 500 hp.
    const std::regex shape(
        "^\\{\"frame\":0,\"fc\":1,\"rng\":\\d+,\"score\":0,\"best\":0,\"boss\":0,"
        "\"player\":\\{\"x\":0,\"z\":-10,\"vx\":0,\"vz\":0,\"hp\":500,\"gauge\":0,\"level\":0,"
        "\"fire\":0,\"bombing\":0,\"phase\":" +
        num +
        ",\"alive\":1\\},"
        "\"shots\":\\[0,0,0,0\\],"
        "\"formations\":\\[" +
        triple + "(," + triple + ")*\\]\\}$");
    EXPECT_TRUE(std::regex_match(o.lines[0], shape)) << o.lines[0];
    // Formation 0 enters in the first frame, running and alive with its members, the next does not
    // (tests/replay/StageEntryTest.cpp holds the count of formations and members to the stage table).
    EXPECT_TRUE(std::regex_search(o.lines[0], std::regex(R"("formations":\[\[1,1,[1-9]\d*\],\[0,0,0\],)")))
        << o.lines[0];
}

TEST_F(SimTrace, TheSeedFixesTheRandomStateAndTheRunReplays) {
    const Outcome a = Run({"--frames", "40", "--trace", "--seed", "7", "--keys", "0-39:shift,left"});
    const Outcome b = Run({"--frames", "40", "--trace", "--seed", "7", "--keys", "0-39:shift,left"});
    const Outcome c = Run({"--frames", "40", "--trace", "--seed", "8", "--keys", "0-39:shift,left"});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.lines, b.lines);
    // The seeds must already tell in the first frame, not only after some play.
    EXPECT_NE(Number(a.lines[0], "rng"), Number(c.lines[0], "rng"));
}

TEST_F(SimTrace, HeldKeysSteerAsTheTraceShowsToTheLastDigit) {
    struct Case {
        const char* keys;
        const char* field;
        std::vector<std::string> values;  // from the first frame
    };
    // Holding left changes vx by -0.05 a frame until -0.4 in the eighth, after which it alternates
    // between about -0.39 and -0.4. Holding up adds 0.03 a frame to vz, reaching 0.33 in the
    // eleventh, then loses 0.01 a frame. The digits are those of single-precision sums, so even
    // reordering the arithmetic may change them.
    const Case cases[] = {
        {"0-11:left",
         "vx",
         {"-0.0500000007", "-0.100000001", "-0.150000006", "-0.200000003", "-0.25", "-0.300000012", "-0.350000024",
          "-0.400000006", "-0.390000015", "-0.400000006", "-0.390000015", "-0.400000006"}},
        {"0-14:up",
         "vz",
         {"0.0299999993", "0.0599999987", "0.0899999961", "0.119999997", "0.149999991", "0.179999992", "0.209999993",
          "0.239999995", "0.269999981", "0.299999982", "0.329999983", "0.319999993", "0.310000002", "0.300000012",
          "0.290000021"}},
    };
    for (const Case& c : cases) {
        const Outcome o = Run({"--frames", std::to_string(c.values.size()), "--trace", "--keys", c.keys});
        ASSERT_EQ(o.status, 0) << o.err;
        ASSERT_EQ(o.lines.size(), c.values.size());
        for (size_t k = 0; k < c.values.size(); ++k) {
            // The trailing comma closes the number: "-0.25," cannot match a longer value such as
            // -0.2500001.
            const std::string want = std::string("\"") + c.field + "\":" + c.values[k] + ",";
            EXPECT_NE(o.lines[k].find(want), std::string::npos) << c.keys << " frame " << k << ": " << o.lines[k];
        }
    }
    const Outcome both = Run({"--frames", "8", "--trace", "--keys", "0-7:left,up"});
    ASSERT_EQ(both.status, 0) << both.err;
    // Seven steps of 0.05 and 0.03 would give -0.35 and 0.21, a vector about 0.408 long. The
    // expected pair points the same way but is about 0.4 long.
    EXPECT_NEAR(Number(both.lines[6], "vx"), -0.343, 0.0005);
    EXPECT_NEAR(Number(both.lines[6], "vz"), 0.206, 0.0005);
    EXPECT_EQ(Number(both.lines[7], "vx"), Number(both.lines[6], "vx"));
}

TEST_F(SimTrace, MembersListsTheNamedFormationsOnceEach) {
    // Formation 0 is asked for twice, yet the pattern below allows it one entry, followed directly
    // by 40 with an empty list.
    const Outcome o = Run({"--frames", "2", "--trace", "--members", "0", "--members", "40", "--members", "0"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string row = R"(\[-?[0-9.e+-]+,-?[0-9.e+-]+,[01],-?\d+\])";
    // Anchored at the end of the line, so "members" has to be the last field of the trace.
    const std::regex members(",\"members\":\\{\"0\":\\[" + row + "(," + row + ")*\\],\"40\":\\[\\]\\}\\}$");
    for (const std::string& line : o.lines) EXPECT_TRUE(std::regex_search(line, members)) << line;
}

TEST_F(SimTrace, AMissingShipFileReportsTheGamesMessageAndExitsWithOne) {
    // Contrast with the missing enemy file below: without this one no frame is traced and the
    // status is 1, whereas that run completes normally.
    const Outcome o = Run({"--data", DataWithout({"mm.x"}), "--frames", "3", "--trace"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("Could not load required media."), std::string::npos) << o.err;
    EXPECT_TRUE(o.lines.empty());
}

TEST_F(SimTrace, ADataDirectoryWithAMissingEnemyStillPlays) {
    const Outcome o = Run({"--data", DataWithout({"E003.x"}), "--frames", "2", "--trace"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.lines.size(), 2u);
}

TEST_F(SimTrace, WithoutAutoStartATitleWithoutSpaceEndsTheRun) {
    const Outcome quits = Run({"--no-auto-start", "--frames", "5", "--trace"});
    EXPECT_EQ(quits.status, 0) << quits.err;
    EXPECT_TRUE(quits.lines.empty());
    // Space held in frame 0 alone is enough to leave the title, and all five requested frames are
    // still traced.
    const Outcome starts = Run({"--no-auto-start", "--keys", "0-0:space", "--frames", "5", "--trace"});
    EXPECT_EQ(starts.status, 0) << starts.err;
    EXPECT_EQ(starts.lines.size(), 5u);
}

}  // namespace
