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
    bool Add(const Submission& submission, int64_t* id, std::string* error) override;
    bool ReadRanking(size_t limit, bool verifiedOnly, std::vector<StoredEntry>& entries, std::string* error) override;
    int64_t Prune(const Retention& keep, int64_t now, std::string* error) override;
    AttachResult AttachRecord(int64_t entryId, const std::string& record, std::optional<int64_t> rules, int64_t now,
                              int64_t windowSeconds, std::string* error) override;
    int ReadRecord(int64_t entryId, std::string* record, std::string* error) override;
    // The job is claimed for a while (kClaimSeconds) rather than locked, so that posts go on
    // while it is replayed; a worker that dies leaves it to be taken again after the claim.
    int VerifyNext(int64_t rules, int64_t now, const std::function<VerifyOutcome(const ReplayJob&)>& verify,
                   std::string* error) override;

private:
    struct Pending {
        const Submission* submission;
        int64_t id = 0;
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
