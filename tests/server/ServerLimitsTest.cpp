#include <gtest/gtest.h>

#include "tests/server/HttpExchange.h"
#include "tests/server/ServerFixture.h"
#include "server/PostRateLimit.h"
#include "server/RankingPage.h"

namespace {

using rankingserver::Submission;

class RankingServerLimits : public rankingtest::ServerTest {};

const std::string kPostLine = std::string("POST ") + rankingserver::kSubmitPath;

std::string Chunk(const std::string& bytes) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
}

TEST_F(RankingServerLimits, TheGameRequestBytesAreTakenAsTheySend) {
    auto reply = rankingtest::Exchange(server.port(),
                                       BuildSubmitRequest({1234, "abc", "http://", ""}, rankingserver::kSubmitPath));
    EXPECT_EQ(reply.status, 200);
    // The game reads the first line; the entry's id follows for the record's upload.
    const auto stored = server.WaitForEntries(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(reply.body, "OK\nid:" + std::to_string(stored[0].id) + "\n");
    ExpectOnlyStored(&Submission::url, "http://");
}

TEST_F(RankingServerLimits, FramingThatCouldCarryMoreThanTheLimitIsRefusedBeforeTheBody) {
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::string body = "score=5&name=framed";
    const Case cases[] = {
        {"no length, read to the end", kPostLine + " HTTP/1.0\n\n" + body, 411},
        {"two lengths", kPostLine + " HTTP/1.0\nContent-Length:19\nContent-Length:5\n\n" + body, 400},
        {"two equal lengths", kPostLine + " HTTP/1.0\nContent-Length: 19\nContent-Length: 19\n\n" + body, 400},
        {"a length and chunks",
         kPostLine + " HTTP/1.1\r\nHost: h\r\nContent-Length: 19\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk(body) +
             "0\r\n\r\n",
         400},
        {"an unknown coding", kPostLine + " HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip\r\n\r\n" + body, 400},
        {"a length over 4 KiB", kPostLine + " HTTP/1.0\nContent-Length:4097\n\n" + body, 413},
        {"a head over 8 KiB",
         kPostLine + " HTTP/1.0\nX-Filler: " + std::string(8300, 'f') + "\nContent-Length:19\n\n" + body, 431},
    };
    for (const Case& c : cases) {
        auto reply = rankingtest::Exchange(server.port(), c.request);
        EXPECT_EQ(reply.status, c.status) << c.what;
    }
    EXPECT_TRUE(server.store().Best(10).empty());

    // Chunks within the limit are a body like any other.
    auto chunked =
        rankingtest::Exchange(server.port(), kPostLine + " HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                                 Chunk("score=6&na") + Chunk("me=chunks") + "0\r\n\r\n");
    EXPECT_EQ(chunked.status, 200);
    ExpectOnlyStored(&Submission::name, "chunks");
}

TEST_F(RankingServerLimits, HugeBodiesAreCutAtTheLimitAndNothingIsStored) {
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    const std::string filler(64 * 1024, 'a');
    struct Case {
        const char* what;
        std::string head;
        std::function<std::string()> piece;
    };
    const Case cases[] = {
        {"1 GiB with its length", kPostLine + " HTTP/1.0\nContent-Length:1073741824\n\n", [&] { return filler; }},
        {"chunks past 4 KiB",
         kPostLine + " HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk("score=1&name=x&comm="),
         [&] { return Chunk(std::string(1000, 'c')); }},
        {"1 GiB of chunks", kPostLine + " HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n",
         [&] { return Chunk(filler); }},
    };
    for (const Case& c : cases) {
        auto streamed = rankingtest::StreamBody(server.port(), c.head, c.piece, kGiB);
        EXPECT_EQ(streamed.reply.status, 413) << c.what;
        // The server stopped reading long before the end: what got in is what the sockets buffer.
        EXPECT_LT(streamed.bodyBytesSent, 64u << 20) << c.what;
    }
    EXPECT_TRUE(server.store().Best(10).empty());
}

// A client that sends a byte now and then keeps a connection alive against an idle timer; the
// head and the body each have a deadline of their own.
TEST_F(RankingServerLimits, SlowHeadsAndSlowBodiesAreCutWhileOthersAreServed) {
    struct Drip {
        const char* what;
        std::string before;   // sent at once
        std::string dripped;  // then one byte every 300 ms
    };
    const Drip drips[] = {
        {"slow head", "", kPostLine + " HTTP/1.0\nX-Slow: " + std::string(200, 's')},
        {"slow body", kPostLine + " HTTP/1.0\nContent-Length:200\n\nscore=1&name=slow&comm=", std::string(200, 'b')},
    };
    std::vector<std::thread> drippers;
    std::vector<int> cut(std::size(drips), 0);
    std::vector<double> seconds(std::size(drips), 0);
    for (size_t i = 0; i < std::size(drips); ++i) {
        drippers.emplace_back([&, i] {
            int fd = rankingtest::ConnectLoopback(server.port());
            if (fd < 0) return;
            auto start = std::chrono::steady_clock::now();
            send(fd, drips[i].before.data(), drips[i].before.size(), MSG_NOSIGNAL);
            for (char byte : drips[i].dripped) {
                if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1) break;
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 300) > 0) {  // the server spoke or closed: it has cut us off
                    char answer[256];
                    cut[i] = recv(fd, answer, sizeof answer, 0) <= 0 ? 1 : 2;
                    break;
                }
            }
            seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            close(fd);
        });
    }
    // Meanwhile the game's posts go through.
    for (int i = 0; i < 5; ++i) {
        auto reply = rankingtest::Exchange(
            server.port(), BuildSubmitRequest({i, "real" + std::to_string(i), "", ""}, rankingserver::kSubmitPath));
        EXPECT_EQ(reply.status, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (auto& t : drippers) t.join();
    for (size_t i = 0; i < std::size(drips); ++i) {
        EXPECT_EQ(cut[i], 1) << drips[i].what << ": closed without an answer";
        // 200 bytes at 300 ms would take a minute; the deadline ends it after about 5 s.
        EXPECT_LT(seconds[i], 30) << drips[i].what;
    }
    EXPECT_EQ(server.store().Best(10).size(), 5u);
}

}  // namespace

namespace {

TEST_F(RankingServerLimits, ControlBytesInThePathOrAHeaderAreRefused) {
    const std::string get = "GET ";
    const std::string tail = " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n";
    const struct {
        const char* what;
        std::string request;
    } cases[] = {
        {"NUL in the path", get + rankingserver::kRankingPath + "%00.php" + tail + "\r\n"},
        {"line feed in the path", get + rankingserver::kRankingPath + "%0a" + tail + "\r\n"},
        {"escape in the query", get + rankingserver::kRankingPath + "?x=%1b" + tail + "\r\n"},
        {"escape in a header", get + rankingserver::kRankingPath + tail + "X-A: a\x1b[2Jb\r\n\r\n"},
        {"NUL in a post's path", kPostLine + "%00 HTTP/1.0\nContent-Length:12\n\nscore=1&name=x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rankingtest::Exchange(server.port(), c.request).status, 400) << c.what;
    }
    EXPECT_TRUE(server.store().Best(10).empty());
    // A tab inside a header value is allowed.
    EXPECT_EQ(
        rankingtest::Exchange(server.port(), get + rankingserver::kRankingPath + tail + "X-A: a\tb\r\n\r\n").status,
        200);
}

// Connections from one address that have not sent a whole request are limited; those that
// have are not.
TEST_F(RankingServerLimits, ThePerAddressLimitCountsOnlyIncompleteRequests) {
    std::vector<int> idle;
    for (unsigned i = 0; i < rankingserver::ServerLimits{}.connectionsPerIp; ++i) {
        idle.push_back(rankingtest::ConnectFrom(server.port(), "127.0.0.7"));
        ASSERT_GE(idle.back(), 0);
    }
    // A complete request on one of them frees its place.
    const std::string get = std::string("GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int over = rankingtest::ConnectFrom(server.port(), "127.0.0.7");
    ASSERT_GE(over, 0);  // the kernel accepts; the server closes it unanswered
    send(over, get.data(), get.size(), MSG_NOSIGNAL);
    EXPECT_EQ(rankingtest::ParseReply(rankingtest::ReadAll(over)).status, 0);
    close(over);
    ASSERT_EQ(send(idle[0], get.data(), get.size(), MSG_NOSIGNAL), static_cast<ssize_t>(get.size()));
    EXPECT_EQ(rankingtest::ParseReply(rankingtest::ReadAll(idle[0])).status, 200);
    int freed = rankingtest::ConnectFrom(server.port(), "127.0.0.7");
    send(freed, get.data(), get.size(), MSG_NOSIGNAL);
    EXPECT_EQ(rankingtest::ParseReply(rankingtest::ReadAll(freed)).status, 200);
    close(freed);
    // Other addresses were never held back.
    EXPECT_EQ(rankingtest::Get(server.port(), "/").status, 200);
    for (int fd : idle) close(fd);
}

TEST(RankingServerPostRate, PostsBeyondTheBurstGet429UntilATokenIsBack) {
    rankingtest::RunningServer server{rankingserver::ServerLimits{}};  // burst 5, one per 10 s
    ASSERT_TRUE(server.ok());
    const std::string body = "score=1&name=rate";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rankingtest::PostForm(server.port(), rankingserver::kSubmitPath, body).status, 200) << i;
    }
    const auto refused = rankingtest::PostForm(server.port(), rankingserver::kSubmitPath, body);
    EXPECT_EQ(refused.status, 429);
    const std::string retry = refused.Header("Retry-After");
    EXPECT_TRUE(retry == "10" || retry == "9") << retry;
    EXPECT_EQ(server.WaitForEntries(5).size(), 5u);
    // Pages are not counted, and another address has its own bucket.
    EXPECT_EQ(rankingtest::Get(server.port(), rankingserver::kRankingPath).status, 200);
    const int other = rankingtest::ConnectFrom(server.port(), "127.0.0.9");
    const std::string post = std::string("POST ") + rankingserver::kSubmitPath +
                             " HTTP/1.0\nContent-Length:" + std::to_string(body.size()) + "\n\n" + body;
    send(other, post.data(), post.size(), MSG_NOSIGNAL);
    EXPECT_EQ(rankingtest::ParseReply(rankingtest::ReadAll(other)).status, 200);
    close(other);
}

TEST(PostRateLimit, ATokenBucketPerAddress) {
    using namespace std::chrono_literals;
    rankingserver::PostRateLimit limit({2, 10s});
    const auto t0 = rankingserver::PostRateLimit::Clock::time_point{} + 1000s;
    EXPECT_EQ(limit.Take("a", t0).count(), 0);
    EXPECT_EQ(limit.Take("a", t0).count(), 0);
    EXPECT_EQ(limit.Take("a", t0), std::chrono::duration_cast<rankingserver::PostRateLimit::Clock::duration>(10s));
    EXPECT_EQ(limit.Take("b", t0).count(), 0);
    EXPECT_EQ(limit.Take("a", t0 + 4s), std::chrono::duration_cast<rankingserver::PostRateLimit::Clock::duration>(6s));
    EXPECT_EQ(limit.Take("a", t0 + 10s).count(), 0);  // one token back
    EXPECT_GT(limit.Take("a", t0 + 10s).count(), 0);
    EXPECT_EQ(limit.Take("a", t0 + 1000s).count(), 0);  // never more than the burst
    EXPECT_EQ(limit.Take("a", t0 + 1000s).count(), 0);
    EXPECT_GT(limit.Take("a", t0 + 1000s).count(), 0);
}

}  // namespace

namespace {

// A table full of connections that never send a head still lets a whole request in: the oldest
// of them are closed to make room.
TEST(RankingServerConnectionTable, IdleConnectionsAreShedSoThatRequestsGetAPlace) {
    rankingserver::ServerLimits limits = rankingtest::UnlimitedPosts();
    limits.connections = 64;
    limits.connectionsPerIp = 1000;
    rankingtest::RunningServer server(limits);
    ASSERT_TRUE(server.ok());
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) idle.push_back(rankingtest::ConnectFrom(server.port(), "127.0.0.12"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rankingtest::Get(server.port(), "/").status, 200) << i;
    // The oldest were shed, the newest are still open.
    char byte;
    EXPECT_EQ(recv(idle.front(), &byte, 1, MSG_DONTWAIT), 0);
    EXPECT_EQ(recv(idle.back(), &byte, 1, MSG_DONTWAIT), -1);
    for (int fd : idle) close(fd);
}

}  // namespace
