#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <ctime>

namespace rankingserver {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " score INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " url TEXT NOT NULL,"
    " comment TEXT NOT NULL,"
    " received INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS entries_by_score ON entries (score DESC, id);";

// Finalises the statement on every way out.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

std::string Text(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text),
                                         static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                           : std::string();
}

bool BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

}  // namespace

std::unique_ptr<RankingStore> SqliteStore::Open(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        // Several servers may share the file on one machine; a commit is on disk before the
        // entry is acknowledged.
        sqlite3_busy_timeout(db, 5000);
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        if (error != nullptr) {
            *error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        }
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<RankingStore>(new SqliteStore(db));
}

SqliteStore::~SqliteStore() { sqlite3_close(db_); }

bool SqliteStore::Add(const Submission& submission) {
    Pending mine{&submission};
    std::unique_lock lock(queueMutex_);
    pending_.push_back(&mine);
    while (!mine.done) {
        if (committing_) {
            committed_.wait(lock);
            continue;
        }
        // Nobody is writing: take every waiting entry, this one among them.
        committing_ = true;
        std::vector<Pending*> batch;
        batch.swap(pending_);
        lock.unlock();
        const bool stored = Commit(batch);
        lock.lock();
        for (Pending* p : batch) {
            p->stored = stored;
            p->done = true;
        }
        committing_ = false;
        committed_.notify_all();
    }
    return mine.stored;
}

bool SqliteStore::Commit(const std::vector<Pending*>& batch) {
    std::lock_guard lock(dbMutex_);
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    Statement insert;
    bool ok = sqlite3_prepare_v2(db_, "INSERT INTO entries (score, name, url, comment, received) VALUES (?, ?, ?, ?, ?)",
                                 -1, &insert.handle, nullptr) == SQLITE_OK;
    const auto now = static_cast<sqlite3_int64>(std::time(nullptr));
    for (size_t i = 0; ok && i < batch.size(); ++i) {
        const Submission& s = *batch[i]->submission;
        ok = sqlite3_bind_int(insert.handle, 1, s.score) == SQLITE_OK && BindText(insert.handle, 2, s.name) &&
             BindText(insert.handle, 3, s.url) && BindText(insert.handle, 4, s.comment) &&
             sqlite3_bind_int64(insert.handle, 5, now) == SQLITE_OK && sqlite3_step(insert.handle) == SQLITE_DONE &&
             sqlite3_reset(insert.handle) == SQLITE_OK;
    }
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

std::vector<StoredEntry> SqliteStore::Best(size_t limit) {
    std::lock_guard lock(dbMutex_);
    std::vector<StoredEntry> entries;
    Statement select;
    if (sqlite3_prepare_v2(db_,
                           "SELECT id, score, name, url, comment, received FROM entries"
                           " ORDER BY score DESC, id ASC LIMIT ?",
                           -1, &select.handle, nullptr) != SQLITE_OK ||
        sqlite3_bind_int64(select.handle, 1, static_cast<sqlite3_int64>(limit)) != SQLITE_OK) {
        return entries;
    }
    while (sqlite3_step(select.handle) == SQLITE_ROW) {
        StoredEntry entry;
        entry.id = sqlite3_column_int64(select.handle, 0);
        entry.submission.score = sqlite3_column_int(select.handle, 1);
        entry.submission.name = Text(select.handle, 2);
        entry.submission.url = Text(select.handle, 3);
        entry.submission.comment = Text(select.handle, 4);
        entry.received = sqlite3_column_int64(select.handle, 5);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace rankingserver
