#pragma once

// The ranking's entries in an SQLite database file. Safe to use from several threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ranking/server/SubmissionForm.h"

struct sqlite3;

namespace rankingserver {

struct StoredEntry {
    int64_t id = 0;
    int64_t received = 0;  // seconds since 1970
    Submission submission;
};

class RankingStore {
public:
    // Opens (creating when missing) the database and its table; nullptr with the reason in
    // `error` when the file cannot be used.
    static std::unique_ptr<RankingStore> Open(const std::string& path, std::string* error);
    ~RankingStore();
    RankingStore(const RankingStore&) = delete;
    RankingStore& operator=(const RankingStore&) = delete;

    // Stores one entry received now; false when the database refuses it.
    bool Add(const Submission& submission);
    // The `limit` best entries: highest score first, earlier entries first among equal scores.
    std::vector<StoredEntry> Best(size_t limit);

private:
    explicit RankingStore(sqlite3* db) : db_(db) {}
    std::mutex mutex_;
    sqlite3* db_;
};

}  // namespace rankingserver
