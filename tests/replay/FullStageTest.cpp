// The whole stage from the first frame to the ending, played by a committed key script with
// --invincible: the spinning boss is shot down, the final boss enters at 5400 and is destroyed
// below 165000, the bonus runs 220 frames, then the ending counter and the last formation. Two
// runs give the same trace, and its hash is the committed golden one, so that any change to the
// game's rules shows here and must be explained.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReplayTrace.h"
#include "game/FrameRules.h"
#include "game/RulesVersion.h"

namespace {

using replay::Frame;

constexpr int32_t kBossEntry = stage::kTable[kFinalBossIndex].entersAt;
constexpr int64_t kFullStrength = 200000;  // four parts of 50000
using framerules::kBonusFrames;
using framerules::kBossThreshold;
constexpr int64_t kBonusPoints = framerules::kBonusPerFrame;
constexpr size_t kSpinner = kSpinningBossIndex, kFinalBoss = kFinalBossIndex;

std::vector<std::string> FullStageArgs() {
    return {"--invincible", "--trace",
            "--frames",     std::to_string(replay::FullStageScript().frames),
            "--members",    std::to_string(kSpinner),
            "--members",    std::to_string(kFinalBoss),
            "--keys",       replay::kFullStageKeys.string()};
}

std::string RegenerateHint() {
    std::string command = "build/tools/sim/helixmere-sim";
    for (const std::string& a : FullStageArgs())
        command += " " + (a == replay::kFullStageKeys.string() ? std::string("tests/replay/full_stage.keys") : a);
    return "If the change of the game's rules is intended, regenerate the golden hash from the repository root:\n  " +
           command +
           " | sha256sum > tests/replay/full_stage.sha256\n"
           "If the script no longer reaches the ending, make a new one first:\n  build/tools/stageplan/helixmere-stageplan tests/replay/full_stage.keys";
}

int64_t Running(const Frame& f, size_t i) { return f.formations.at(i)[0]; }

class FullStage : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::path(HELIXMERE_BINARY_DIR) / "replay-test";
        std::filesystem::create_directories(dir);
    }

    // The trace's story of the stage, frame by frame.
    void CheckTheStage(const std::vector<Frame>& frames);

    std::filesystem::path dir;
};

void FullStage::CheckTheStage(const std::vector<Frame>& frames) {
    ASSERT_EQ(frames.size(), static_cast<size_t>(replay::FullStageScript().frames));
    for (const Frame& f : frames) {
        ASSERT_EQ(f.playerAlive, 1) << "frame " << f.frame;
        ASSERT_EQ(f.formations.size(), kStageFormationCount);
    }

    // The spinning boss is shot down (its hit points negative) before the final boss comes.
    int64_t spinnerDown = -1;
    for (size_t k = static_cast<size_t>(replay::EntryCount(kSpinner)); k < frames.size(); ++k) {
        const replay::Member& boss = frames[k].members.at(static_cast<int>(kSpinner)).at(0);
        if (boss.alive == 0) {
            EXPECT_LT(boss.hitPoints, 0) << "the spinning boss left the field at frame " << k << " instead";
            spinnerDown = static_cast<int64_t>(k);
            break;
        }
    }
    ASSERT_GE(spinnerDown, 0) << "the spinning boss never went";
    EXPECT_LT(spinnerDown, kBossEntry);

    // The final boss enters with its count (5400) and publishes its strength from that frame.
    EXPECT_EQ(Running(frames[kBossEntry - 1], kFinalBoss), 0);
    EXPECT_EQ(frames[kBossEntry - 1].boss, 0);
    EXPECT_EQ(Running(frames[kBossEntry], kFinalBoss), 1);
    EXPECT_EQ(frames[kBossEntry].boss, kFullStrength);

    // The frame in which the strength first falls below the threshold destroys the boss.
    size_t beaten = 0;
    for (size_t k = kBossEntry; k < frames.size() && beaten == 0; ++k)
        if (frames[k].boss < kBossThreshold) beaten = k;
    ASSERT_GT(beaten, 0u) << "the final boss was not beaten; strength " << frames.back().boss;
    EXPECT_EQ(frames[beaten].formations[kFinalBoss][2], 0) << "all four parts leave play at once";
    ASSERT_GT(frames.size(), beaten + kBonusFrames + 2) << "the run ends before the ending";

    // The counter counts frames until the bonus is over: 220 frames of 50 points or more.
    for (size_t k = 0; k < beaten + kBonusFrames; ++k)
        ASSERT_EQ(frames[k].fc, static_cast<int64_t>(k) + 1) << "frame " << k;
    for (size_t k = beaten; k < beaten + kBonusFrames; ++k)
        EXPECT_GE(frames[k].score - frames[k - 1].score, kBonusPoints) << "bonus frame " << k - beaten;
    // Then the drawing pass sets -6, which the step makes -5; the next tick sees -5 and the last
    // formation enters; from then on the drawing pass sets -5 and the step makes it -4.
    const size_t ending = beaten + kBonusFrames;
    EXPECT_EQ(frames[ending].fc, -5);
    for (size_t k = ending + 1; k < frames.size(); ++k) ASSERT_EQ(frames[k].fc, -4) << "frame " << k;
    for (size_t k = 0; k <= ending; ++k) ASSERT_EQ(Running(frames[k], kEndingIndex), 0) << "frame " << k;
    EXPECT_EQ(Running(frames[ending + 1], kEndingIndex), 1);
    EXPECT_EQ(frames[ending + 1].formations[kEndingIndex][2], stage::MemberCount(stage::kTable[kEndingIndex].formation))
        << "all its members enter";
    for (size_t k = beaten; k < frames.size(); ++k) ASSERT_LT(frames[k].boss, kBossThreshold) << "frame " << k;
}

TEST_F(FullStage, TwoRunsGiveTheSameTraceWhoseHashIsTheGoldenOneAndReachTheEnding) {
    const std::filesystem::path first = dir / "full_stage_1.trace", second = dir / "full_stage_2.trace";
    const std::vector<replay::SimResult> runs =
        replay::RunSimsTogether({{FullStageArgs(), first}, {FullStageArgs(), second}});
    ASSERT_EQ(runs[0].status, 0) << runs[0].err;
    ASSERT_EQ(runs[1].status, 0) << runs[1].err;

    const std::string hash = replay::Sha256Of(first);
    ASSERT_EQ(hash.size(), 64u) << "sha256sum failed";
    EXPECT_EQ(replay::Sha256Of(second), hash) << "two runs differ at " << replay::FirstDifference(first, second);

    const std::string golden = replay::Slurp(replay::kFullStageGolden).substr(0, 64);
    EXPECT_EQ(hash, golden) << "The full-stage trace is not the golden one.\n" << RegenerateHint();
    // Records name the rules they were played under: a new golden trace is a new rules version.
    EXPECT_EQ(golden, kRulesGoldenTrace)
        << "tests/replay/full_stage.sha256 changed: bump kRulesVersion in game/RulesVersion.h (now " << kRulesVersion
        << ") and set its kRulesGoldenTrace to the new hash";

    CheckTheStage(replay::ReadTrace(first));
    if (!HasFailure()) {  // kept for a look when something failed
        std::filesystem::remove(first);
        std::filesystem::remove(second);
    }
}

}  // namespace
