// The server program as deployed, verifying with a simulator of its own process tree: posts and
// records over HTTP, the outcome read from the page and the feed, on each kind of store.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/ranking/TestSupport.h"
#include "tests/server/JsonReader.h"
#include "tests/server/ReplayFixture.h"
#include "tests/server/StoreKinds.h"
#include "server/RankingPage.h"
#include "server/ReplayRecord.h"

namespace {

using rankingtest::HttpReply;

class ReplayProgram : public rankingtest::EveryStoreKind {
protected:
    // Runs after failed tests too. The check on pid_ matters, because kill with -1 would signal
    // every process the user may signal. The expected 0 makes an orderly stop on SIGTERM part of
    // each test.
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            EXPECT_EQ(rankingtest::Wait(pid_), 0);
        }
    }
    // Starts the server with `simulator`; its port, and its two start lines in `lines`.
    int Start(const std::string& simulator, std::string* lines) {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        pid_ = rankingtest::Spawn(
            HELIXMERE_RANKING_SERVER_PROGRAM,
            {"--listen", "127.0.0.1:0", "--db", Location(), "--post-interval", "0", "--simulator", simulator}, {},
            fds[1], dir_.path() / "server.err");
        // The parent has to drop its copy of the write end. Otherwise a server that dies early
        // would never give end of file here, and the loop would sit out its poll timeout.
        close(fds[1]);
        char c;
        pollfd p{fds[0], POLLIN, 0};
        // Reads byte by byte until the second newline, end of file, or ten seconds without output.
        // The ten seconds count anew for each byte.
        while (std::count(lines->begin(), lines->end(), '\n') < 2 && poll(&p, 1, 10000) > 0 &&
               read(fds[0], &c, 1) == 1) {
            *lines += c;
        }
        close(fds[0]);
        std::smatch match;
        if (!std::regex_search(*lines, match, std::regex("serving http://127\\.0\\.0\\.1:([0-9]+) "))) return -1;
        return std::stoi(match[1].str());
    }
    // The feed's entry `id`, once its state is no longer "queued" (up to 20 s).
    rankingtest::JsonValue Settled(int port, int64_t id) {
        // Polls the feed every 50 ms. A reply that does not parse is tried again after the same
        // pause, since continue still runs the loop's sleep. When time runs out the entry is
        // returned as last seen, so the caller's check fails on its state.
        rankingtest::JsonValue found;
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            auto feed = rankingtest::JsonReader::Parse(rankingtest::Get(port, rankingserver::kFeedPath).body);
            if (!feed) continue;
            for (const auto& entry : (*feed)["entries"].items) {
                if (entry["id"].number == static_cast<double>(id)) found = entry;
            }
            if (found["replay"].text != rankingserver::kReplayQueued) break;
        }
        return found;
    }

    rankingtest::TempDir dir_;
    pid_t pid_ = -1;
};

INSTANTIATE_TEST_SUITE_P(Kinds, ReplayProgram, ::testing::ValuesIn(rankingtest::kStoreKinds),
                         rankingtest::StoreKindName);

TEST_P(ReplayProgram, RecordsAreVerifiedForgeriesFoundAndBadUploadsRefused) {
    std::string lines;
    const int port = Start(rankingtest::StandInSimulator().string(), &lines);
    ASSERT_GT(port, 0) << lines << "\n" << std::ifstream(dir_.path() / "server.err").rdbuf();
    EXPECT_NE(lines.find("helixmere-ranking: verifying records of rules version 1 with "), std::string::npos) << lines;
    EXPECT_NE(lines.find("sandbox: "), std::string::npos) << lines;
    EXPECT_EQ(lines.find("sandbox: NONE"), std::string::npos) << lines;

    // This record goes with a score of 400. The same record sent for 4000 is the forgery: it is
    // accepted with 202 like the honest one, and only the replay tells them apart.
    const std::string honest = rankingtest::StandInRecord(40, 79, 80);
    const int64_t good = rankingtest::PostScore(port, 400, "honest");
    ASSERT_GT(good, 0);
    EXPECT_EQ(rankingtest::UploadRecord(port, good, honest).status, 202);
    const int64_t forged = rankingtest::PostScore(port, 4000, "forger");
    EXPECT_EQ(rankingtest::UploadRecord(port, forged, honest).status, 202);
    EXPECT_EQ(rankingtest::UploadRecord(port, forged + 1000, honest).status, 404);
    // This entry already has a record, yet the expected answer is 413 and not 409: the size is
    // judged first.
    EXPECT_EQ(rankingtest::UploadRecord(port, good, std::string(rankingserver::kMaxRecordBytes + 1, '1')).status, 413);

    const auto verified = Settled(port, good);
    EXPECT_EQ(verified["replay"].text, "verified");
    EXPECT_TRUE(verified["verified"].boolean);
    EXPECT_EQ(Settled(port, forged)["replay"].text, "mismatch");
    const std::string page = rankingtest::Get(port, rankingserver::kRankingPath).body;
    // If the row is missing, find gives npos and substr throws, which fails the test.
    const std::string row = page.substr(page.find("<td>honest</td>"));
    // Comparing positions keeps the search inside this row: a mark in a later row lies beyond the
    // row's end, and no mark at all is npos, larger than both.
    EXPECT_LT(row.find("verified</span>"), row.find("</tr>")) << page;
    EXPECT_EQ(rankingtest::Get(port, "/replays/" + std::to_string(good)).body, honest);
}

}  // namespace
