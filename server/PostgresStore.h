#pragma once

// The ranking's entries in a PostgreSQL database, through libpq. Each thread that asks takes a
// connection of its own from a small pool; several servers may share the database. No call
// waits past the deadline: the connect, statement and lock timeouts are set on every
// connection, and an answer that does not come in time (a stopped server, a partition) drops
// the connection. After a failed connect, new ones are tried again with a growing pause.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "server/RankingStore.h"

struct pg_conn;
struct pg_result;

namespace rankingserver {

class PostgresStore : public RankingStore {
public:
    // `uri`: a libpq connection URI (postgresql://...).
    static std::unique_ptr<RankingStore> Open(const std::string& uri, const StoreSettings& settings,
                                              std::string* error);
    ~PostgresStore() override;

    using RankingStore::Add;
    bool Add(const Submission& submission, int64_t* id, std::string* error) override;
    bool ReadRanking(size_t limit, bool verifiedOnly, std::vector<StoredEntry>& entries, std::string* error) override;
    int64_t Prune(const Retention& keep, int64_t now, std::string* error) override;
    AttachResult AttachRecord(int64_t entryId, const std::string& record, std::optional<int64_t> rules, int64_t now,
                              int64_t windowSeconds, std::string* error) override;
    int ReadRecord(int64_t entryId, std::string* record, std::string* error) override;
    // The job's row stays locked (FOR UPDATE SKIP LOCKED) until its outcome is committed, so
    // any number of servers share the queue and each job is done once; a server that dies
    // mid-way leaves it to the next taker.
    int VerifyNext(int64_t rules, int64_t now, const std::function<VerifyOutcome(const ReplayJob&)>& verify,
                   std::string* error) override;

private:
    using Clock = std::chrono::steady_clock;
    class Lease;
    PostgresStore(std::string uri, const StoreSettings& settings);
    pg_conn* Connect(std::string* error) const;
    // A connection that is up, nullptr with the reason when none can be had; give it back
    // with Release.
    pg_conn* Acquire(std::string* error);
    void Release(pg_conn* connection);
    // Runs `sql` with `params` (counted text, never spliced into the statement) until the
    // deadline; nullptr with the reason on failure, when the connection may have been dropped.
    pg_result* Run(pg_conn*& connection, const std::string& sql, const std::vector<std::string>& params, int expected,
                   std::string* error) const;
    bool MigrateSchema(pg_conn*& connection, std::string* error) const;
    std::string Masked(std::string text) const { return MaskSecret(std::move(text), password_); }

    const std::string uri_;
    const StoreSettings settings_;
    std::string password_;  // masked in every message
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<pg_conn*> idle_;
    size_t open_ = 0;
    Clock::time_point nextConnect_{};  // no connect before this, after a failure
    Clock::duration backoff_{};
    std::string lastConnectError_;
};

}  // namespace rankingserver
