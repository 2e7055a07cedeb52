/*
 * Checks what the ranking server promises about the store beneath it, on each kind of store. One
 * test runs the server program, kills it amid posts from several threads and reopens the store to
 * compare it with the acknowledged names. The other runs two servers in the test process, each
 * with its own handle on the same location, and sends scores to them in turn. Both give every
 * entry a distinct name, so a lost or doubled entry can be told by name.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <mutex>
#include <regex>
#include <set>

#include "tests/ranking/TestSupport.h"
#include "tests/server/HttpExchange.h"
#include "tests/server/ServerFixture.h"
#include "tests/server/StoreKinds.h"
#include "ranking/SubmitRequest.h"
#include "server/RankingPage.h"
#include "server/RankingServer.h"

namespace {

using rankingserver::RankingStore;

class ServerOnEveryStore : public rankingtest::EveryStoreKind {};

INSTANTIATE_TEST_SUITE_P(Kinds, ServerOnEveryStore, ::testing::ValuesIn(rankingtest::kStoreKinds),
                         rankingtest::StoreKindName);

// The server program on a free port; the port, or -1 when it did not come up.
int StartProgram(const std::string& location, const rankingtest::TempDir& dir, pid_t* pid) {
    // Port 0 lets the system choose a free port, so the number has to be read from the start line
    // on the program's output. The caller owns the process and has to end it through pid.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    *pid = rankingtest::Spawn(HELIXMERE_RANKING_SERVER_PROGRAM,
                              {"--listen", "127.0.0.1:0", "--db", location, "--post-interval", "0"}, {}, fds[1],
                              dir.path() / "server.err");
    // Leaves the program as the writer, so its early death ends the read loop at once.
    close(fds[1]);
    std::string line;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1) line += c;
    close(fds[0]);
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("serving http://127\\.0\\.0\\.1:([0-9]+) "))) return -1;
    return std::stoi(match[1].str());
}

TEST_P(ServerOnEveryStore, KillDuringAStreamOfPostsLosesNoAcknowledgedScore) {
    rankingtest::TempDir dir;
    pid_t pid = -1;
    const int port = StartProgram(Location(), dir, &pid);
    ASSERT_GT(port, 0);

    // Four clients post without pause; the server is killed once 60 posts are acknowledged.
    std::mutex mutex;
    // Shared by the four clients and the main thread, so it is read and written under the mutex
    // until the clients are joined.
    std::set<std::string> acknowledged;
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&, c] {
            for (int i = 0; !stop && i < 100000; ++i) {
                // Client and counter make the name unique, for example c2-17, so one found twice
                // in the store was stored twice.
                const std::string name = "c" + std::to_string(c) + "-" + std::to_string(i);
                auto reply =
                    rankingtest::Exchange(port, BuildSubmitRequest({i, name, "", ""}, rankingserver::kSubmitPath));
                // Only a complete success reply counts as acknowledged. A post cut off by the kill
                // may or may not be stored, and the test asks nothing of it except that it is not
                // doubled.
                if (reply.status == 200 && reply.body.rfind("OK\nid:", 0) == 0) {
                    std::lock_guard lock(mutex);
                    acknowledged.insert(name);
                } else if (reply.status == 0) {
                    return;  // the server is gone
                }
            }
        });
    }
    // Waits up to 2000 times 5 ms, about ten seconds; the count is asserted after the join.
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard lock(mutex);
            if (acknowledged.size() >= 60) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // SIGKILL cannot be handled, so the server gets no chance to write out anything it still holds
    // in memory.
    kill(pid, SIGKILL);
    rankingtest::Wait(pid);
    stop = true;
    for (auto& t : clients) t.join();
    // Without enough acknowledged names the comparison below would prove little.
    ASSERT_GE(acknowledged.size(), 60u);

    std::string error;
    auto store = RankingStore::Open(Location(), &error);
    ASSERT_TRUE(store) << error;
    // A multiset keeps repeated names, which a set would hide.
    std::multiset<std::string> stored;
    for (const auto& entry : store->Best(1000000)) stored.insert(entry.submission.name);
    for (const std::string& name : acknowledged) EXPECT_EQ(stored.count(name), 1u) << name;
    for (const std::string& name : stored) EXPECT_EQ(stored.count(name), 1u) << "stored twice: " << name;
}

TEST_P(ServerOnEveryStore, TwoServersOnOneStoreServeTheSamePage) {
    std::string error;
    auto firstStore = RankingStore::Open(Location(), &error);
    auto secondStore = RankingStore::Open(Location(), &error);
    ASSERT_TRUE(firstStore && secondStore) << error;
    rankingserver::RankingServer first(*firstStore, rankingtest::UnlimitedPosts()),
        second(*secondStore, rankingtest::UnlimitedPosts());
    ASSERT_TRUE(first.Start("127.0.0.1", 0, &error)) << error;
    ASSERT_TRUE(second.Start("127.0.0.1", 0, &error)) << error;

    // The game sends to whichever server the balancer picks. The game reads no answer, so each
    // entry is waited for (on the other server) before the next is sent: that fixes the order
    // in which they arrive.
    std::string page;
    for (int i = 0; i < 6; ++i) {
        // Scores repeat every three entries, so player2 and player5 both get 200, the first by way
        // of one server and the second by way of the other.
        SubmitScore({100 * (i % 3), "player" + std::to_string(i), "", "via " + std::to_string(i % 2)},
                    rankingtest::LocalEndpoint((i % 2 == 0 ? first : second).port()));
        const std::string cell = "<td>player" + std::to_string(i) + "</td>";
        const rankingserver::RankingServer& other = i % 2 == 0 ? second : first;
        // Waits up to about five seconds. Running out is not reported here; the check for all six
        // names below catches it.
        for (int tries = 0; tries < 500; ++tries) {
            page = rankingtest::Get(other.port(), rankingserver::kRankingPath).body;
            if (page.find(cell) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    page = rankingtest::Get(first.port(), rankingserver::kRankingPath).body;
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(page.find("<td>player" + std::to_string(i) + "</td>"), std::string::npos) << i;
    // The whole page must be equal, including the order of entries with the same score.
    EXPECT_EQ(rankingtest::Get(second.port(), rankingserver::kRankingPath).body, page);
    // Equal scores keep their arrival order across the servers.
    EXPECT_LT(page.find("player2"), page.find("player5"));
}

}  // namespace
