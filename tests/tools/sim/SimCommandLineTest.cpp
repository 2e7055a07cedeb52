// helixmere-sim as a program: its trace lines, its flags good and bad, and (on OpenGL) its
// pictures.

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
#include "tests/tools/sim/ProgramRun.h"

namespace {

using testsupport::Slurp;

// Drives the simulator through its command line and checks exit status, standard output and
// standard error. SetUp gives each test a fresh folder; Run starts the program there and reads
// back the out and err files before returning, so one test can call it repeatedly. Good command
// lines must exit with 0, and bad ones with 2, a single line of error and no output.
class SimProgram : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::FreshTestDir("sim-test"); }

    programrun::Outcome Run(const std::vector<std::string>& args) {
        programrun::Outcome o;
        o.status = testsupport::RunSim(args, dir);
        o.out = Slurp(dir / "out");
        o.err = Slurp(dir / "err");
        return o;
    }

    std::filesystem::path dir;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline adds no empty entry after a final newline, so ten terminated lines give a vector of
    // exactly ten.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(SimProgram, TenTracedFramesPrintTenJsonLinesCountingFramesFromZero) {
    const programrun::Outcome o = Run({"--frames", "10", "--trace"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_EQ(lines.size(), 10u) << o.out;
    // Only the first two fields are fixed here; the optional group lets further fields follow
    // without this test changing. The "fc" value may be negative, while "frame" may not.
    const std::regex shape(R"(^\{"frame":(\d+),"fc":(-?\d+)(,.*)?\}$)");
    for (size_t k = 0; k < lines.size(); ++k) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[k], m, shape)) << lines[k];
        EXPECT_EQ(std::stoul(m[1]), k);
        EXPECT_EQ(std::stol(m[2]), static_cast<long>(k) + 1);  // the counter after the frame's step
    }
}

TEST_F(SimProgram, WithoutTraceOrFramesNothingIsPrinted) {
    // The first entry is an empty argument list, so a run given no options must also end by itself
    // with status 0.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--frames", "5"}}) {
        const programrun::Outcome o = Run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(o.out.empty()) << o.out;
    }
}

TEST_F(SimProgram, EveryFlagIsAcceptedInItsGoodForms) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the simulator reads it. It mixes the separators: a newline between spans and a trailing
    // semicolon.
    std::ofstream(dir / "keys.txt") << "0-3:left,shift\n2-4:space;\n";
    // Between them these cover a value as a separate word and after "=", keys given inline and
    // from a file, an empty key script, a repeated --members, and 4294967295, the largest 32-bit
    // unsigned seed.
    const std::vector<std::vector<std::string>> good{
        {"--keys", "0-3:left,up;5-5:space", "--frames", "6", "--trace"},
        {"--keys", (dir / "keys.txt").string(), "--frames=6", "--trace"},
        {"--seed", "4294967295", "--members", "3", "--members=7", "--frames", "2", "--trace"},
        {"--data", HELIXMERE_SOURCE_DIR "/data", "--no-auto-start", "--keys", "0-0:space", "--invincible", "--frames",
         "1"},
        {"--keys", "", "--seed=0"},
    };
    for (const auto& args : good) {
        const programrun::Outcome o = Run(args);
        EXPECT_EQ(o.status, 0) << args[0] << ": " << o.err;
    }
    const programrun::Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: helixmere-sim"), std::string::npos);
}

TEST_F(SimProgram, ABadFlagOrValueIsNamedAndExitsWithStatusTwo) {
    struct Bad {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message is searched for as a substring, so most entries hold just the part that names
    // the problem. The seed 4294967296 is one more than the largest value accepted above, so it
    // tests the exact limit.
    const std::vector<Bad> bad{
        {{"--bogus"}, "helixmere-sim: unknown option: --bogus (try --help)\n"},
        {{"frames"}, "unknown option: frames"},
        {{"--frames"}, "--frames needs a number"},
        {{"--frames", "ten"}, "--frames: \"ten\" is not a whole number"},
        {{"--frames", "-1"}, "--frames: \"-1\""},
        {{"--frames", "99999999999"}, "--frames: \"99999999999\""},
        {{"--seed", "4294967296"}, "--seed: \"4294967296\""},
        {{"--seed", "1.5"}, "--seed: \"1.5\""},
        {{"--data", "/no/such/dir"}, "--data: no such directory: /no/such/dir"},
        {{"--keys", "0-5:jump"}, "unknown key \"jump\""},
        {{"--keys", "5-2:left"}, "the range ends before it starts"},
        {{"--keys", "1:left"}, "FROM-TO"},
        {{"--keys", "left"}, "expected FROM-TO:keys"},
        {{"--members", "x"}, "--members: \"x\" is not a formation index"},
        {{"--trace=yes"}, "--trace takes no value"},
        {{"--shot", "3:a.png"}, "--shot needs --gl"},
        {{"--gl", "--shot", "3"}, "--shot: expected K:FILE.png"},
        {{"--gl", "--shot", "x:a.png"}, "\"x\" is neither a frame number nor 'title'"},
        {{"--gl", "--shot", "3:a.jpg"}, "name the file FILE.png"},
    };
    for (const Bad& b : bad) {
        // The list has no empty argument vector, which the uses of args[0] below rely on.
        const programrun::Outcome o = Run(b.args);
        EXPECT_EQ(o.status, 2) << b.args[0];
        EXPECT_NE(o.err.find(b.message), std::string::npos) << b.args[0] << " gave: " << o.err;
        // The first newline must also be the last character, so a second line of errors fails. An
        // empty text would pass this comparison, as both sides become npos, but the message check
        // before it catches that.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        EXPECT_TRUE(o.out.empty());
    }
}

}  // namespace
