// The real stage through helixmere-sim: one triple per formation of the stage table in every
// trace line, and each formation but the ending's entering at its table count (the first one
// in frame 0, with all its members).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ReplayTrace.h"
#include "game/StageTable.h"

namespace {

TEST(StageEntry, TheRealStagesFormationsEnterAtTheirScheduledCounts) {
    // The final boss is the last to enter while the count climbs; the ending's enters at -5.
    const auto frames = static_cast<size_t>(stage::kTable[kFinalBossIndex].entersAt) + 2;
    const std::filesystem::path dir = std::filesystem::path(HELIXMERE_BINARY_DIR) / "replay-test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path out = dir / "stage_entry.trace";
    const replay::SimResult r =
        replay::RunSim({"--frames", std::to_string(frames), "--trace", "--invincible", "--members", "0"}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<replay::Frame> trace = replay::ReadTrace(out);
    std::filesystem::remove(out);
    ASSERT_EQ(trace.size(), frames);

    const auto firstMembers = static_cast<int64_t>(stage::MemberCount(stage::kTable[0].formation));
    EXPECT_EQ(trace[0].formations.at(0), (std::array<int64_t, 3>{1, 1, firstMembers}));
    EXPECT_EQ(static_cast<int64_t>(trace[0].members.at(0).size()), firstMembers);

    std::vector<int64_t> entered(kStageFormationCount, -1);
    for (const replay::Frame& f : trace) {
        ASSERT_EQ(f.formations.size(), kStageFormationCount) << "frame " << f.frame;
        for (size_t i = 0; i < kStageFormationCount; ++i) {
            if (f.formations[i][0] == 1 && entered[i] < 0) entered[i] = f.fc - 1;  // the count the frame ran with
        }
    }
    for (size_t i = 0; i < kStageFormationCount; ++i) {
        if (i == kEndingIndex) continue;
        EXPECT_EQ(entered[i], stage::kTable[i].entersAt) << "formation " << i;
    }
    EXPECT_EQ(entered[kEndingIndex], -1) << "the ending's formation enters only at -5";
}

}  // namespace
