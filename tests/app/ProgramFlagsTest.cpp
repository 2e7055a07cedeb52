// Every program answers --help and --version and refuses an option it does not know, the way
// Linux programs do.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HelixmereVersion.h"
#include "tests/tools/sim/ProgramRun.h"
#include "support/SimRun.h"

namespace {

using programrun::Outcome;
using programrun::RunIn;
using testsupport::Quote;

// The name is what the program calls itself in its output, which the tests check; the path differs
// from it for programs built in subfolders.
struct Program {
    const char* name;
    const char* path;  // under the build directory
};

// The list is a static local, so the returned reference stays valid after the call. The entry
// under the macro is there only in builds that define it, so other builds do not try to run that
// program.
const std::vector<Program>& Programs() {
    static const std::vector<Program> programs{
        {"helixmere", "helixmere"},
        {"helixmere-sim", "tools/sim/helixmere-sim"},
        {"helixmere-xinfo", "tools/xinfo/helixmere-xinfo"},
        {"helixmere-ranking", "server/helixmere-ranking"},
#ifdef HELIXMERE_ASSETGEN_BUILT
        {"helixmere-assetgen", "tools/assetgen/helixmere-assetgen"},
#endif
        {"helixmere-stageplan", "tools/stageplan/helixmere-stageplan"},
    };
    return programs;
}

std::string ProgramPath(const Program& p) { return std::string(HELIXMERE_BINARY_DIR) + "/" + p.path; }

class ProgramFlags : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::FreshTestDir("program-flags"); }
    std::filesystem::path dir;
};

TEST_F(ProgramFlags, HelpPrintsTheUsageOnStandardOutput) {
    for (const Program& p : Programs()) {
        for (const char* flag : {"--help", "-h"}) {
            const Outcome o = RunIn(dir, Quote(ProgramPath(p)) + " " + flag);
            EXPECT_EQ(o.status, 0) << p.name << " " << flag << ": " << o.err;
            // A backward search from position 0 can match only at the start, so this is a prefix
            // test: for helixmere-sim the output must begin with "usage: helixmere-sim".
            EXPECT_EQ(o.out.rfind(std::string("usage: ") + p.name, 0), 0u) << p.name << " " << flag << ": " << o.out;
            EXPECT_NE(o.out.find("--version"), std::string::npos) << p.name << ": the help names --version";
            EXPECT_EQ(o.err, "") << p.name << " " << flag;
        }
    }
}

TEST_F(ProgramFlags, VersionPrintsTheProjectVersion) {
    for (const Program& p : Programs()) {
        const Outcome o = RunIn(dir, Quote(ProgramPath(p)) + " --version");
        EXPECT_EQ(o.status, 0) << p.name << ": " << o.err;
        // The whole output is compared, so an extra line or a missing newline fails.
        EXPECT_EQ(o.out, std::string(p.name) + " " + kHelixmereVersion + "\n");
        EXPECT_EQ(o.err, "") << p.name;
    }
}

TEST_F(ProgramFlags, AnUnknownOptionIsOneLineOnStandardErrorAndExitStatusTwo) {
    for (const Program& p : Programs()) {
        // The last two are known flags with a value attached; they must be refused too, not taken
        // as --help or --version.
        for (const char* flag : {"--no-such-flag", "--help=yes", "--version=2"}) {
            const Outcome o = RunIn(dir, Quote(ProgramPath(p)) + " " + flag);
            EXPECT_EQ(o.status, 2) << p.name << " " << flag;
            EXPECT_EQ(o.out, "") << p.name << " " << flag;
            EXPECT_EQ(o.err.rfind(std::string(p.name) + ": ", 0), 0u) << p.name << " " << flag << ": " << o.err;
            EXPECT_NE(o.err.find("(try --help)"), std::string::npos) << p.name << " " << flag << ": " << o.err;
            // The first newline must be the last character, which rules out a second line. Empty
            // output would also pass here, as npos equals size_t 0 minus 1, but the prefix check
            // above fails it.
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << p.name << " " << flag << ": one line, got " << o.err;
        }
        // The ranking server keeps the wording it always had.
        const std::string named = std::string(p.name) == "helixmere-ranking" ? "unknown option '--no-such-flag'"
                                                                             : "unknown option: --no-such-flag";
        // Only this flag has its full wording checked: helixmere-sim, for example, must print
        // "helixmere-sim: unknown option: --no-such-flag (try --help)".
        const Outcome unknown = RunIn(dir, Quote(ProgramPath(p)) + " --no-such-flag");
        EXPECT_EQ(unknown.err, std::string(p.name) + ": " + named + " (try --help)\n");
    }
}

// A plain word is refused with status 2, just as an unknown option is, but with its own message.
TEST_F(ProgramFlags, TheGameTakesNoArguments) {
    const Outcome o = RunIn(dir, Quote(std::string(HELIXMERE_BINARY_DIR) + "/helixmere") + " level1");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "helixmere: unexpected argument 'level1' (try --help)\n");
}

// The game's help tells the keys beyond the rules' own, the pause key and its setting among them.
TEST_F(ProgramFlags, TheGamesHelpNamesThePauseKeyAndItsSetting) {
    // Only two phrases are looked for, so the rest of the help text can change freely.
    const Outcome o = RunIn(dir, Quote(std::string(HELIXMERE_BINARY_DIR) + "/helixmere") + " --help");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("P or Pause pauses"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("key_pause"), std::string::npos) << o.out;
}

}  // namespace
