/*
 * Declares a ranking store that holds an SQLite database handle with a mutex beside it; the
 * constructor is private, so callers obtain a store through Open.
 */
#pragma once

// The ranking's entries in an SQLite database file.

#include <mutex>

#include "ranking/server/RankingStore.h"

struct sqlite3;

namespace rankingserver {

class SqliteStore : public RankingStore {
public:
    static std::unique_ptr<RankingStore> Open(const std::string& path, std::string* error);
    ~SqliteStore() override;

    bool Add(const Submission& submission) override;
    std::vector<StoredEntry> Best(size_t limit) override;

private:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    std::mutex mutex_;
    sqlite3* db_;
};

}  // namespace rankingserver
