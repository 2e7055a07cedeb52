/*
 * Lets two sets of verification workers compete for one queue and checks that no record is
 * verified twice or left out. All records are queued through a first store handle before any
 * worker starts. Each set then works through its own counting wrapper, which passes calls on to a
 * real store and counts the jobs handled. Once the queue is empty and the workers have ended, the
 * counts are compared with what the database holds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>

#include "tests/server/ReplayFixture.h"
#include "tests/server/StoreKinds.h"
#include "server/RankingStore.h"
#include "server/ReplayRecord.h"
#include "server/ReplayVerifier.h"
#include "server/StoreErrorLog.h"
#include "server/VerifyWorkers.h"

namespace {

using rankingserver::RankingStore;

// A server's store, counting the verifications it stored.
class CountingStore : public RankingStore {
public:
    // Takes ownership of the wrapped store, to which the overrides pass their arguments and
    // results unchanged.
    explicit CountingStore(std::unique_ptr<RankingStore> store) : store_(std::move(store)) {}
    using RankingStore::Add;
    bool Add(const rankingserver::Submission& s, int64_t* id, std::string* error) override {
        return store_->Add(s, id, error);
    }
    bool ReadRanking(size_t limit, bool verifiedOnly, std::vector<rankingserver::StoredEntry>& entries,
                     std::string* error) override {
        return store_->ReadRanking(limit, verifiedOnly, entries, error);
    }
    int64_t Prune(const rankingserver::Retention& keep, int64_t now, std::string* error) override {
        return store_->Prune(keep, now, error);
    }
    int VerifyNext(int64_t rules, int64_t now,
                   const std::function<rankingserver::VerifyOutcome(const rankingserver::ReplayJob&)>& verify,
                   std::string* error) override {
        // A result of 1 means that a job was handled, and a job left for later gives 1 too. The
        // total therefore equals the number of records only if none was put off or handled twice.
        const int done = store_->VerifyNext(rules, now, verify, error);
        if (done == 1) ++verified;
        return done;
    }
    // Atomic because the two workers of a set call VerifyNext from their own threads.
    std::atomic<int> verified{0};

private:
    std::unique_ptr<RankingStore> store_;
};

// Two servers on one PostgreSQL store, two verification workers each, share 200 queued records:
// every one is verified, and stored as verified exactly once.
TEST(SharedVerification, TwoServersVerifyEachQueuedRecordOnce) {
    rankingtest::FreshStoreLocation where("postgresql");
    // Skips where no such store is available, with the reason given.
    if (!where.skip.empty()) GTEST_SKIP() << where.skip;
    std::string error;
    auto first = RankingStore::Open(where.location, &error);
    ASSERT_TRUE(first) << error;
    constexpr int kRecords = 200;
    const auto now = static_cast<int64_t>(std::time(nullptr));
    for (int i = 0; i < kRecords; ++i) {
        // Runs from 1 to 50 and keeps score and record in step: for i = 57 it is 8, so the score
        // is 80 and the record is made with 8, 17 and 18.
        const int space = 1 + i % 50;
        int64_t id = 0;
        ASSERT_TRUE(first->Add({10 * space, "p" + std::to_string(i), "", ""}, &id, &error)) << error;
        ASSERT_EQ(first->AttachRecord(id, rankingtest::StandInRecord(space, space + 9, space + 10), 1, now,
                                      rankingserver::kRecordWindowSeconds, &error),
                  rankingserver::AttachResult::Attached)
            << error;
    }
    // One verifier serves all four workers, so it must outlive both sets.
    rankingserver::ReplayVerifier verifier(rankingtest::StandInSimulator().string(), "", {},
                                           rankingserver::ProbeIsolation());
    ASSERT_TRUE(verifier.Start(&error)) << error;
    rankingserver::StoreErrorLog log;
    CountingStore a(RankingStore::Open(where.location, &error));
    CountingStore b(RankingStore::Open(where.location, &error));
    {
        // The inner block ends both sets before the counters are read. A job can leave the table
        // shortly before its worker has counted it, so an empty queue alone would not be enough.
        rankingserver::VerifyWorkers workersA(a, verifier, log, 2);
        rankingserver::VerifyWorkers workersB(b, verifier, log, 2);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Gives up after two minutes; records still queued then show as wrong totals below.
        while (rankingtest::QueryStore(where.location, "SELECT count(*) FROM replay_jobs") != "0" &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_EQ(a.verified + b.verified, kRecords);
    // Both sets must have had a share, or the test would not have shown two servers at work on one
    // queue.
    EXPECT_GT(a.verified, 0);
    EXPECT_GT(b.verified, 0);
    // The database has to agree with the counters: 200 rows checked exactly once, and 200 entries
    // marked as verified.
    EXPECT_EQ(rankingtest::QueryStore(where.location, "SELECT count(*) FROM replays WHERE checks = 1"),
              std::to_string(kRecords));
    EXPECT_EQ(rankingtest::QueryStore(where.location, "SELECT count(*) FROM entries WHERE replay = 'verified'"),
              std::to_string(kRecords));
}

}  // namespace
