#pragma once

// The ranking's entries in an SQLite database file. Entries that arrive together are committed
// together: one thread writes the waiting entries in one transaction (one sync to disk) while
// the others wait for it, and each learns its entry's fate only after the commit. The busy
// timeout is the deadline: a write lock held elsewhere fails a call after it.

#include <condition_variable>
#include <mutex>

#include "server/RankingStore.h"

struct sqlite3;

namespace rankingserver {

class SqliteStore : public RankingStore {
public:
    static std::unique_ptr<RankingStore> Open(const std::string& path, const StoreSettings& settings,
                                              std::string* error);
    ~SqliteStore() override;

    using RankingStore::Add;
    bool Add(const Submission& submission, std::string* error) override;
    bool ReadBest(size_t limit, std::vector<StoredEntry>& entries, std::string* error) override;
    int64_t Prune(const Retention& keep, int64_t now, std::string* error) override;

private:
    struct Pending {
        const Submission* submission;
        bool done = false;
        bool stored = false;
        std::string error;
    };
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    // Writes `batch` in one transaction; false with the reason when any of it is refused (then
    // none is stored).
    bool Commit(const std::vector<Pending*>& batch, std::string* error);

    std::mutex queueMutex_;  // pending_, committing_
    std::condition_variable committed_;
    std::vector<Pending*> pending_;
    bool committing_ = false;
    std::mutex dbMutex_;  // the connection
    sqlite3* db_;
};

}  // namespace rankingserver
