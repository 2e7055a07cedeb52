// The runs recorded in memory: each game's record is a whole record of this build's rules, and
// only a game that raises the best score replaces the best run.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/RunRecords.h"
#include "game/RulesVersion.h"
#include "game/RunRecord.h"

namespace {

using Held = std::array<bool, 6>;  // left, right, up, down, shift, space

void Play(CRunRecords& runs, uint32_t seed, int64_t frames, const Held& keys, int32_t bestBefore, int32_t bestAfter) {
    runs.GameStarted(seed, bestBefore);
    for (int64_t f = 0; f < frames; ++f) runs.Frame(f, keys);
    runs.GameOver(bestAfter);
}

TEST(RunRecords, OnlyAGameThatRaisesTheBestScoreBecomesTheBestRun) {
    CRunRecords runs;
    EXPECT_EQ(runs.Best(), "");
    const Held fire{false, false, false, false, true, false}, left{true, false, false, false, false, false};

    Play(runs, 11, 40, fire, 0, 300);  // the first best
    const std::string first = "seed:11\nrules:" + std::to_string(kRulesVersion) + "\n0-39:shift\nframes:40\n";
    EXPECT_EQ(runs.Best(), first);
    EXPECT_EQ(runs.BestRunScore(), 300);

    Play(runs, 12, 25, left, 300, 300);  // as good, not better
    EXPECT_EQ(runs.Best(), first);

    Play(runs, 13, 7, left, 300, 900);
    EXPECT_EQ(runs.Best(), "seed:13\nrules:" + std::to_string(kRulesVersion) + "\n0-6:left\nframes:7\n");
    EXPECT_EQ(runs.BestRunScore(), 900);

    // What is kept reads back as a record of this build.
    CRunRecord record;
    std::string error;
    ASSERT_EQ(ReadRunRecord(runs.Best(), &record, &error), RecordCheck::kOk) << error;
    EXPECT_EQ(record.header.seed, 13u);
    EXPECT_EQ(record.header.frames, 7);

    // A game still running (the window closed mid-game) leaves the best run as it was.
    runs.GameStarted(14, 900);
    runs.Frame(0, fire);
    EXPECT_TRUE(runs.Recording());
    EXPECT_EQ(runs.BestRunScore(), 900);
    EXPECT_NE(runs.Best().find("seed:13"), std::string::npos);
}

}  // namespace
