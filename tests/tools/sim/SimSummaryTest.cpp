// --summary and --rules-version: a recorded run replayed to its first game over, with its
// outcome on one line, and records that are damaged or of other rules turned away with their
// own exit statuses.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "support/SimRun.h"

namespace {

using testsupport::RunSim;
using testsupport::Slurp;

class SimSummary : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::FreshTestDir("sim-summary");
        ASSERT_EQ(RunSim({"--rules-version"}, dir), 0) << Slurp(dir / "err");
        const std::string out = Slurp(dir / "out");
        ASSERT_TRUE(std::regex_match(out, std::regex("[0-9]+\n"))) << out;
        rules = std::stoul(out);
    }

    std::filesystem::path Record(const std::string& name, const std::string& text) {
        const std::filesystem::path file = dir / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    std::string Header(uint32_t ruleVersion) const { return "seed:9\nrules:" + std::to_string(ruleVersion) + "\n"; }

    std::filesystem::path dir;
    uint32_t rules = 0;
};

// The last trace line's frame, score and best, as the summary must give them.
std::string SummaryOfTrace(const std::string& trace, bool gameOver) {
    const size_t lastStart = trace.rfind('\n', trace.size() - 2) + 1;
    const std::string last = trace.substr(lastStart);
    std::smatch m;
    const auto field = [&](const char* name) {
        std::regex_search(last, m, std::regex(std::string("\"") + name + "\":(-?[0-9]+)"));
        return m[1].str();
    };
    return "{\"frames\":" + std::to_string(std::stoll(field("frame")) + 1) + ",\"score\":" + field("score") +
           ",\"best\":" + field("best") + ",\"gameover\":" + (gameOver ? "true" : "false") + "}";
}

TEST_F(SimSummary, ARunEndsAtItsFirstGameOverOrItsLengthAndSaysSoOnOneLine) {
    // Firing and never steering: the ship is destroyed long before frame 20000, and the summary
    // line follows the trace of the same run.
    const std::string keys = Header(rules) + "0-19999:shift\n";
    const std::filesystem::path dies = Record("dies.txt", keys + "frames:20000\n");
    ASSERT_EQ(RunSim({"--keys", dies.string(), "--summary", "--trace"}, dir), 0) << Slurp(dir / "err");
    std::string out = Slurp(dir / "out");
    const size_t summaryAt = out.rfind('{');
    const std::string summary = out.substr(summaryAt);
    const std::string trace = out.substr(0, summaryAt);
    EXPECT_EQ(summary, SummaryOfTrace(trace, true) + "\n");
    EXPECT_NE(trace.rfind("\"fc\":-1,"), std::string::npos) << "the last frame is the game over";
    const int64_t played = std::count(trace.begin(), trace.end(), '\n');
    EXPECT_LT(played, 20000);

    // The same keys cut before the game over: the run's length, no game over.
    const std::filesystem::path cut = Record("cut.txt", keys + "frames:700\n");
    ASSERT_EQ(RunSim({"--keys", cut.string(), "--summary", "--trace"}, dir), 0) << Slurp(dir / "err");
    out = Slurp(dir / "out");
    EXPECT_EQ(out.substr(out.rfind('{')), SummaryOfTrace(out.substr(0, out.rfind('{')), false) + "\n");
    EXPECT_NE(out.find("{\"frames\":700,"), std::string::npos) << out.substr(out.rfind('{'));

    // Without --trace the summary is all there is.
    ASSERT_EQ(RunSim({"--keys", dies.string(), "--summary"}, dir), 0);
    EXPECT_EQ(Slurp(dir / "out"), summary);

    // A plain key script (no rules line) is taken as it stands.
    ASSERT_EQ(RunSim({"--keys", "0-19999:shift", "--seed", "9", "--frames", "20000", "--summary"}, dir), 0);
    EXPECT_EQ(Slurp(dir / "out"), summary);
}

TEST_F(SimSummary, DamagedRecordsExitTwoAndRecordsOfOtherRulesExitThreeNamingTheProblem) {
    struct Case {
        const char* name;
        std::string text;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"cut short", Header(rules) + "0-10:left\n", 2, "no \"frames:\" line"},
        {"no seed", "rules:" + std::to_string(rules) + "\nframes:5\n", 2, "no seed"},
        {"bad span", Header(rules) + "0-1x:left\nframes:5\n", 2, "0-1x:left"},
        {"bad key", Header(rules) + "0-1:jump\nframes:5\n", 2, "jump"},
        {"rules twice", Header(rules) + "rules:1\nframes:5\n", 2, "given twice"},
        {"over 64 KiB", Header(rules) + std::string(64 * 1024, '\n') + "frames:5\n", 2, "64 KiB"},
        {"newer rules", Header(rules + 1) + "frames:5\n", 3,
         "rules version " + std::to_string(rules + 1) + "; this build plays rules version " + std::to_string(rules)},
        {"older rules", Header(0) + "frames:5\n", 3, "rules version 0;"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = Record("record.txt", c.text);
        EXPECT_EQ(RunSim({"--keys", file.string(), "--summary"}, dir), c.status) << c.name;
        EXPECT_NE(Slurp(dir / "err").find(c.says), std::string::npos) << c.name << ": " << Slurp(dir / "err");
        EXPECT_EQ(Slurp(dir / "out"), "") << c.name;
    }
}

}  // namespace
