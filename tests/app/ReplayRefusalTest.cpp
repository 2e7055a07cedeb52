// helixmere --replay refuses, before any window opens, a record that is damaged or of other
// rules, with a message that names the problem; --record and --replay do not go together.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/SimRun.h"

namespace {

using testsupport::Quote;
using testsupport::Slurp;

// Runs the game through the shell and returns the exit status, or -1 if the shell did not exit
// normally, a value no check here accepts. Each run overwrites out and err, so a message must be
// read before the next call.
int RunGame(const std::string& args, const std::filesystem::path& dir) {
    const std::string command = Quote(HELIXMERE_BINARY_DIR "/helixmere") + " " + args + " >" +
                                Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string());
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(ReplayRefusal, ADamagedRecordOrOneOfOtherRulesIsRefusedNamingTheProblem) {
    const std::filesystem::path dir = testsupport::FreshTestDir("replay-refusal");
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"seed:1\nrules:1\n0-9:left\n", "cut short (no \"frames:\" line"},
        {"seed:1\nrules:999999\n0-9:left\nframes:10\n", "played under rules version 999999; this build plays"},
        {"seed:1\nrules:1\n0-9:jump\nframes:10\n", "unknown key \"jump\""},
        {"seed:1\nrules:1\nrules:1\nframes:10\n", "given twice"},
    };
    const std::filesystem::path file = dir / "bad.txt";
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the record is written out
        // before the game reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(RunGame("--replay " + Quote(file.string()), dir), 1) << c.text;
        const std::string err = Slurp(dir / "err");
        // The message must name the option and the file as well as the problem.
        EXPECT_NE(err.find("--replay " + file.string() + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.text << "\n" << err;
    }
    EXPECT_EQ(RunGame("--replay " + Quote((dir / "missing.txt").string()), dir), 1);
    EXPECT_NE(Slurp(dir / "err").find("cannot read"), std::string::npos);
    // The file still holds the last bad record, yet the status must be 2 for the clash of options,
    // not 1 as for a refused record.
    EXPECT_EQ(RunGame("--replay " + Quote(file.string()) + " --record " + Quote((dir / "r.txt").string()), dir), 2);
    EXPECT_NE(Slurp(dir / "err").find("cannot be used together"), std::string::npos);
}

}  // namespace
