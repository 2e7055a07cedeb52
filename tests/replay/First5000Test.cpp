// The first 5000 frames of the stage with fire held, a weaving ship and --invincible: every
// formation from 0 to 28 enters at its scheduled count, its members move, and it stops running
// once its members are gone.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ReplayTrace.h"

namespace {

using replay::Frame;

constexpr int kFrames = 5000;
// The formations before the spinning boss, which is still fighting at frame 5000.
constexpr int kLastChecked = static_cast<int>(kSpinningBossIndex) - 1;
// No formation runs longer than this after its entry...
constexpr int64_t kRunLimit = 1000;
// ...nor longer than this once none of its direct members is alive (their bullets may still fly).
constexpr int64_t kLingerLimit = 150;

// One simulator run (seven seconds) serves every check: ctest runs each test in a process of its
// own, so the checks are one test.
class FirstFiveThousandFrames : public ::testing::Test {
protected:
    void Run() {
        const std::filesystem::path dir = std::filesystem::path(HELIXMERE_BINARY_DIR) / "replay-test";
        std::filesystem::create_directories(dir);
        std::vector<std::string> args = {"--frames", std::to_string(kFrames),
                                         "--trace",  "--invincible",
                                         "--keys",   (replay::kReplayDir / "first_5000.keys").string()};
        for (int i = 0; i <= kLastChecked; ++i) {
            args.push_back("--members");
            args.push_back(std::to_string(i));
        }
        const std::filesystem::path out = dir / "first_5000.trace";
        const replay::SimResult r = replay::RunSim(args, out);
        ASSERT_EQ(r.status, 0) << r.err;
        frames = replay::ReadTrace(out);
        std::filesystem::remove(out);  // 50 MB
        ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    }

    void TheShipStaysAliveAndTheCounterCountsFrames();
    void EachFormationEntersAtItsScheduledCountWithItsMembers();
    void EachFormationsMembersMoveWhileItRuns();
    void EachFormationStopsRunningSoonAfterItsMembersAreGone();

    static int64_t Running(const Frame& f, int i) { return f.formations.at(static_cast<size_t>(i))[0]; }
    static int64_t MembersAlive(const Frame& f, int i) { return f.formations.at(static_cast<size_t>(i))[2]; }

    std::vector<Frame> frames;
};

void FirstFiveThousandFrames::TheShipStaysAliveAndTheCounterCountsFrames() {
    for (size_t k = 0; k < frames.size(); ++k) {
        ASSERT_EQ(frames[k].frame, static_cast<int64_t>(k));
        ASSERT_EQ(frames[k].fc, static_cast<int64_t>(k) + 1) << "no game over, no ending within 5000 frames";
        ASSERT_EQ(frames[k].playerAlive, 1) << "frame " << k;
        ASSERT_EQ(frames[k].formations.size(), kStageFormationCount);
    }
    EXPECT_GT(frames.back().score, 0);
}

void FirstFiveThousandFrames::EachFormationEntersAtItsScheduledCountWithItsMembers() {
    for (int i = 0; i <= kLastChecked; ++i) {
        const int64_t entry = replay::EntryCount(static_cast<size_t>(i));
        // The trace of frame k is written after the step: its tick saw the count k.
        if (entry > 0) {
            EXPECT_EQ(Running(frames[static_cast<size_t>(entry) - 1], i), 0) << "formation " << i;
        }
        const Frame& first = frames[static_cast<size_t>(entry)];
        EXPECT_EQ(Running(first, i), 1) << "formation " << i << " at " << entry;
        EXPECT_EQ(first.formations[static_cast<size_t>(i)][1], 1) << "formation " << i << " shown at " << entry;
        EXPECT_EQ(MembersAlive(first, i), static_cast<int64_t>(first.members.at(i).size()))
            << "formation " << i << ": every direct member enters";
        EXPECT_GT(MembersAlive(first, i), 0) << "formation " << i;
    }
    // The spinning boss enters too; the final boss is not due yet.
    constexpr int kSpinner = static_cast<int>(kSpinningBossIndex);
    EXPECT_EQ(Running(frames[static_cast<size_t>(replay::EntryCount(kSpinningBossIndex))], kSpinner), 1);
    for (const Frame& f : frames)
        ASSERT_EQ(Running(f, static_cast<int>(kFinalBossIndex)) + Running(f, static_cast<int>(kEndingIndex)), 0)
            << "frame " << f.frame;
}

void FirstFiveThousandFrames::EachFormationsMembersMoveWhileItRuns() {
    for (int i = 0; i <= kLastChecked; ++i) {
        const auto entry = static_cast<size_t>(replay::EntryCount(static_cast<size_t>(i)));
        const std::vector<replay::Member>& start = frames[entry].members.at(i);
        size_t moved = 0;  // members seen alive at least 2 units from where they entered
        for (size_t m = 0; m < start.size(); ++m) {
            for (size_t k = entry; k < frames.size() && Running(frames[k], i) == 1; ++k) {
                const replay::Member& now = frames[k].members.at(i)[m];
                if (now.alive && std::hypot(now.x - start[m].x, now.z - start[m].z) > 2.0) {
                    ++moved;
                    break;
                }
            }
        }
        EXPECT_GT(moved, 0u) << "formation " << i << ": no member moved";
        EXPECT_GE(moved * 2, start.size()) << "formation " << i << ": most members stood still";
    }
}

void FirstFiveThousandFrames::EachFormationStopsRunningSoonAfterItsMembersAreGone() {
    for (int i = 0; i <= kLastChecked; ++i) {
        const int64_t entry = replay::EntryCount(static_cast<size_t>(i));
        int64_t lastRunning = -1, lastMembers = -1;
        for (const Frame& f : frames) {
            if (Running(f, i) == 1) {
                EXPECT_TRUE(lastRunning < 0 || lastRunning == f.frame - 1)
                    << "formation " << i << " runs again at " << f.frame << " after stopping at " << lastRunning;
                lastRunning = f.frame;
            }
            if (MembersAlive(f, i) > 0) lastMembers = f.frame;
        }
        ASSERT_GE(lastRunning, entry) << "formation " << i;
        EXPECT_LT(lastRunning, kFrames - 1) << "formation " << i << " still runs at the end";
        EXPECT_LE(lastRunning - entry, kRunLimit) << "formation " << i << " entered at " << entry;
        EXPECT_LE(lastRunning - lastMembers, kLingerLimit)
            << "formation " << i << ": its last member went at " << lastMembers << ", it ran until " << lastRunning;
        // Once it has stopped, none of its direct members comes back.
        for (int64_t k = lastRunning + 1; k < kFrames; ++k)
            ASSERT_EQ(MembersAlive(frames[static_cast<size_t>(k)], i), 0) << "formation " << i << " frame " << k;
    }
}

TEST_F(FirstFiveThousandFrames, FormationsZeroToTwentyEightEnterMoveAndStopRunning) {
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_NO_FATAL_FAILURE(TheShipStaysAliveAndTheCounterCountsFrames());
    EachFormationEntersAtItsScheduledCountWithItsMembers();
    EachFormationsMembersMoveWhileItRuns();
    EachFormationStopsRunningSoonAfterItsMembersAreGone();
}

}  // namespace
