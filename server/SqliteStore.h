#pragma once

// The ranking's entries in an SQLite database file. Entries that arrive together are committed
// together: one thread writes the waiting entries in one transaction (one sync to disk) while
// the others wait for it, and each learns its entry's fate only after the commit.

#include <condition_variable>
#include <mutex>

#include "server/RankingStore.h"

struct sqlite3;

namespace rankingserver {

class SqliteStore : public RankingStore {
public:
    static std::unique_ptr<RankingStore> Open(const std::string& path, std::string* error);
    ~SqliteStore() override;

    bool Add(const Submission& submission) override;
    std::vector<StoredEntry> Best(size_t limit) override;

private:
    struct Pending {
        const Submission* submission;
        bool done = false;
        bool stored = false;
    };
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    // Writes `batch` in one transaction; false when any of it is refused (then none is stored).
    bool Commit(const std::vector<Pending*>& batch);

    std::mutex queueMutex_;  // pending_, committing_
    std::condition_variable committed_;
    std::vector<Pending*> pending_;
    bool committing_ = false;
    std::mutex dbMutex_;  // the connection
    sqlite3* db_;
};

}  // namespace rankingserver
