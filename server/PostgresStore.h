#pragma once

// The ranking's entries in a PostgreSQL database, through libpq. Each thread that asks takes a
// connection of its own from a small pool; several servers may share the database.

#include <condition_variable>
#include <mutex>
#include <vector>

#include "server/RankingStore.h"

struct pg_conn;

namespace rankingserver {

class PostgresStore : public RankingStore {
public:
    // `uri`: a libpq connection URI (postgresql://...).
    static std::unique_ptr<RankingStore> Open(const std::string& uri, std::string* error);
    ~PostgresStore() override;

    bool Add(const Submission& submission) override;
    std::vector<StoredEntry> Best(size_t limit) override;

private:
    class Lease;
    explicit PostgresStore(std::string uri) : uri_(std::move(uri)) {}
    // A connection that is up, nullptr when none can be had; give it back with Release.
    pg_conn* Acquire(std::string* error);
    void Release(pg_conn* connection);

    const std::string uri_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<pg_conn*> idle_;
    size_t open_ = 0;
};

}  // namespace rankingserver
