#include <gtest/gtest.h>

#include <future>

#include "tests/ranking/TestSupport.h"
#include "tests/server/GatedStore.h"
#include "tests/server/HttpExchange.h"
#include "server/RankingPage.h"
#include "server/RankingServer.h"

namespace {

using rankingtest::HttpReply;

constexpr const char* kUnavailable = "The ranking is unavailable; try again shortly.\n";

std::string Post(const std::string& name) { return "score=10&name=" + name; }

// The server on a store that can be held or broken; the store is released before the server
// stops, as a database that comes back would be.
class ServerOnTroubledStore : public ::testing::Test {
protected:
    explicit ServerOnTroubledStore(rankingserver::ServerLimits limits = Limits()) : server(store, limits) {}
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start("127.0.0.1", 0, &error)) << error;
        port = server.port();
    }
    void TearDown() override { store.Release(); }

    static rankingserver::ServerLimits Limits() {
        rankingserver::ServerLimits limits = rankingtest::UnlimitedPosts();
        limits.storeDeadline = std::chrono::milliseconds(300);
        return limits;
    }
    void WaitForCalls(int count) {
        while (store.calls() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::future<HttpReply> PostLater(const std::string& name) {
        return std::async(std::launch::async,
                          [this, name] { return rankingtest::PostForm(port, rankingserver::kSubmitPath, Post(name)); });
    }

    rankingtest::GatedStore store;
    rankingserver::RankingServer server;
    int port = -1;
};

TEST_F(ServerOnTroubledStore, AStalledStoreLeavesTheFrontPageServedAndPostsGet503) {
    store.Hold();
    std::vector<std::future<HttpReply>> posts;
    for (int i = 0; i < 8; ++i) posts.push_back(PostLater("stalled" + std::to_string(i)));
    auto page = std::async(std::launch::async, [this] { return rankingtest::Get(port, rankingserver::kRankingPath); });
    // Every store worker may be stuck; the front page does not need one.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rankingtest::Get(port, "/").status, 200);
    for (auto& post : posts) {
        const HttpReply reply = post.get();
        EXPECT_EQ(reply.status, 503);
        EXPECT_FALSE(reply.Header("Retry-After").empty());
    }
    const HttpReply ranking = page.get();
    EXPECT_EQ(ranking.status, 503);
    EXPECT_EQ(ranking.body, kUnavailable);

    // The database is back: posts go through without a restart.
    store.Release();
    EXPECT_EQ(rankingtest::PostForm(port, rankingserver::kSubmitPath, Post("back")).status, 200);
    EXPECT_EQ(rankingtest::Get(port, rankingserver::kRankingPath).status, 200);
}

TEST_F(ServerOnTroubledStore, AnUnreadableStoreIsNeverShownAsAnEmptyRanking) {
    store.FailWith("database disk image is malformed");
    const HttpReply page = rankingtest::Get(port, rankingserver::kRankingPath);
    EXPECT_EQ(page.status, 503);
    EXPECT_EQ(page.body, kUnavailable);
    EXPECT_EQ(page.body.find("No scores yet"), std::string::npos);
    EXPECT_FALSE(page.Header("Retry-After").empty());
    store.FailWith("");
    EXPECT_NE(rankingtest::Get(port, rankingserver::kRankingPath).body.find("No scores yet."), std::string::npos);
}

// Store calls are given all the time they need.
class PatientServer : public ServerOnTroubledStore {
protected:
    static rankingserver::ServerLimits Patient(unsigned workers, size_t queue) {
        rankingserver::ServerLimits limits = Limits();
        limits.storeWorkers = workers;
        limits.storeQueue = queue;
        limits.storeDeadline = std::chrono::seconds(30);
        return limits;
    }
    explicit PatientServer(unsigned workers = 4, size_t queue = 256) : ServerOnTroubledStore(Patient(workers, queue)) {}
};

TEST_F(PatientServer, APostIsAcknowledgedOnlyOnceTheStoreHasStoredIt) {
    store.Hold();
    auto reply = PostLater("waiting");
    WaitForCalls(1);
    // The store has the entry but has not said it is stored: no answer may have gone out.
    EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    store.Release();
    EXPECT_EQ(reply.get().status, 200);
    EXPECT_EQ(store.stored(), 1u);

    store.FailWith("disk I/O error");
    const HttpReply refused = rankingtest::PostForm(port, rankingserver::kSubmitPath, Post("refused"));
    EXPECT_EQ(refused.status, 503);
    EXPECT_FALSE(refused.Header("Retry-After").empty());
    EXPECT_EQ(store.stored(), 1u);
}

class FullStoreQueue : public PatientServer {
protected:
    FullStoreQueue() : PatientServer(1, 1) {}
};

TEST_F(FullStoreQueue, RequestsBeyondTheQueueGet503AtOnce) {
    store.Hold();
    auto running = PostLater("running");  // on the worker
    WaitForCalls(1);
    auto queued = PostLater("queued");  // in the one place in the queue
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const HttpReply beyond = rankingtest::PostForm(port, rankingserver::kSubmitPath, Post("beyond"));
    EXPECT_EQ(beyond.status, 503);
    EXPECT_FALSE(beyond.Header("Retry-After").empty());
    store.Release();
    EXPECT_EQ(running.get().status, 200);
    EXPECT_EQ(queued.get().status, 200);
    EXPECT_EQ(store.stored(), 2u);
}

// A stop (SIGTERM) while requests wait on the store: those already taken get their answers,
// nothing new is taken.
struct TakenRequest {
    const char* what;
    const char* path;
    const char* post;  // the form posted, or nullptr for a GET
    const char* bodyStart;
};

const TakenRequest kTakenRequests[] = {
    {"post", rankingserver::kSubmitPath, "score=10&name=taken1", "OK\n"},
    {"second post", rankingserver::kSubmitPath, "score=20&name=taken2", "OK\n"},
    {"ranking page", rankingserver::kRankingPath, nullptr, "<!DOCTYPE html>"},
    {"ranking feed", rankingserver::kFeedPath, nullptr, "{"},
};

HttpReply Send(int port, const TakenRequest& r) {
    return r.post != nullptr ? rankingtest::PostForm(port, r.path, r.post) : rankingtest::Get(port, r.path);
}

TEST_F(PatientServer, AStopAnswersTheRequestsTakenAndTakesNoMore) {
    static_assert(std::size(kTakenRequests) == 4, "one request on each store worker");
    store.Hold();
    std::vector<std::future<HttpReply>> taken;
    for (const TakenRequest& r : kTakenRequests) {
        taken.push_back(std::async(std::launch::async, [this, &r] { return Send(port, r); }));
    }
    WaitForCalls(4);  // every one is in the store, which has not answered

    server.StopTaking();
    for (const TakenRequest& r : kTakenRequests) {
        EXPECT_EQ(Send(port, r).status, 0) << r.what << " after the stop began";
    }
    EXPECT_LT(rankingtest::ConnectLoopback(port), 0);

    auto stopped = std::async(std::launch::async, [this] { server.Stop(); });
    store.Release();
    for (size_t i = 0; i < std::size(kTakenRequests); ++i) {
        const HttpReply reply = taken[i].get();
        EXPECT_EQ(reply.status, 200) << kTakenRequests[i].what;
        EXPECT_TRUE(reply.body.starts_with(kTakenRequests[i].bodyStart))
            << kTakenRequests[i].what << ": " << reply.body;
    }
    stopped.get();
    EXPECT_EQ(store.stored(), 2u);
}

TEST_F(ServerOnTroubledStore, AStopWithTheStoreFrozenAnswersTakenPosts503AtTheirDeadline) {
    store.Hold();
    auto first = PostLater("frozen1");
    auto second = PostLater("frozen2");
    WaitForCalls(2);
    auto stopped = std::async(std::launch::async, [this] { server.Stop(); });
    // Answered while the store is still frozen: its deadline, not the store, ends the wait.
    for (auto* post : {&first, &second}) {
        const HttpReply reply = post->get();
        EXPECT_EQ(reply.status, 503);
        EXPECT_FALSE(reply.Header("Retry-After").empty());
    }
    EXPECT_EQ(store.stored(), 0u);
    store.Release();  // the stuck calls end as a store's own deadline would end them
    stopped.get();
}

}  // namespace
