/*
 * Keeps ranking entries, their uploaded records and a queue of verification jobs in one SQLite
 * connection that the calling threads share. Open checks and migrates the file before a store
 * exists. Add gathers concurrent entries under queueMutex_ and lets one caller write them through
 * Commit, while the other calls go straight to the database under dbMutex_. The last error text
 * belongs to the connection, so it is copied before a ROLLBACK can replace it. AttachRecord queues
 * a job; VerifyNext claims it, runs the caller's check with no lock held, then records the
 * outcome.
 */
#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <ctime>
#include <type_traits>

#include "server/StoreSchema.h"

namespace rankingserver {
namespace {

// Finalises the statement on every way out.
struct Statement {
    // Null until a prepare succeeds; sqlite3_finalize does nothing with null, so leaving early is
    // fine.
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// The view points into SQLite's own memory and ends with the next step, reset or finalise of the
// statement, so callers copy what they keep. NULL reads as an empty view. The text is fetched
// before its byte count, because fetching may convert the value and change its size.
std::string_view Text(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text),
                                              static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                           : std::string_view();
}

// Parameters count from 1, unlike result columns. SQLITE_TRANSIENT makes SQLite take its own copy,
// so `text` may go away before the statement is stepped.
bool BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

// Returns false so that a caller can fail and report in one expression. Call it before anything
// else uses the connection, or the message may be that of the later call.
bool Fail(sqlite3* db, std::string* error) {
    if (error != nullptr) *error = sqlite3_errmsg(db);
    return false;
}

bool Exec(sqlite3* db, const std::string& sql, std::string* error) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || Fail(db, error);
}

// The first column of the first row of `sql`; false with the reason.
bool QueryOne(sqlite3* db, const char* sql, std::string& value, std::string* error) {
    // No row and a NULL value both give an empty string with success.
    Statement statement;
    if (sqlite3_prepare_v2(db, sql, -1, &statement.handle, nullptr) != SQLITE_OK) return Fail(db, error);
    const int rc = sqlite3_step(statement.handle);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail(db, error);
    value = rc == SQLITE_ROW ? std::string(Text(statement.handle, 0)) : std::string();
    return true;
}

// Checks the file page by page (a file broken past its first page opens without complaint),
// that it can be written, and brings its schema to the current version in one transaction.
bool Prepare(sqlite3* db, std::string* error) {
    std::string value;
    // This stands outside the transaction below because SQLite cannot switch to WAL inside one.
    // FULL syncs the log at each commit.
    if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error)) return false;
    if (!QueryOne(db, "PRAGMA quick_check", value, error)) return false;
    if (value != "ok") {
        if (error != nullptr) *error = "the database file is damaged: " + value;
        return false;
    }
    // SQLite may open a write-protected file read-only even when asked for read and write, so a
    // successful open does not settle this.
    if (sqlite3_db_readonly(db, "main") == 1) {
        if (error != nullptr) *error = "the database file cannot be written";
        return false;
    }
    // Takes the write lock before the version is read. Of two servers starting on one file, the
    // second waits here and then sees the version the first has written, instead of running the
    // same steps again.
    if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
    std::span<const Migration> pending;
    // A new file reports version 0 and gets every step; a file at version 1 gets steps 2 and 3.
    bool ok = QueryOne(db, "PRAGMA user_version", value, error) &&
              PendingMigrations(SqliteMigrations(), std::stoll(value.empty() ? "0" : value), &pending, error);
    for (size_t i = 0; ok && i < pending.size(); ++i) ok = Exec(db, pending[i].sql, error);
    // Written on every start, so that a file that cannot be written is found now.
    ok = ok && Exec(db, "PRAGMA user_version = " + std::to_string(SqliteMigrations().back().version), error) &&
         Exec(db, "COMMIT", error);
    // Schema changes are transactional in SQLite, so a step that fails takes the earlier ones back
    // with it.
    if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

}  // namespace

std::unique_ptr<RankingStore> SqliteStore::Open(const std::string& path, const StoreSettings& settings,
                                                std::string* error) {
    sqlite3* db = nullptr;
    // FULLMUTEX guards single SQLite calls only. dbMutex_ is still needed to keep a whole
    // transaction, and the error text after it, from mixing with another thread's calls.
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed. Without a handle the code alone gives the text, and closing null does nothing.
        if (error != nullptr) *error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // Several servers may share the file on one machine; a commit is on disk before the entry
    // is acknowledged.
    sqlite3_busy_timeout(db, static_cast<int>(settings.deadline.count()));
    // The busy timeout is already set here, so the migration also waits for a lock held by another
    // server.
    if (!Prepare(db, error)) {
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<RankingStore>(new SqliteStore(db));
}

// sqlite3_close refuses while statements are open; none are left, as each one is local to the call
// that prepared it.
SqliteStore::~SqliteStore() { sqlite3_close(db_); }

// The first caller to find nobody writing commits for everyone waiting. If A is committing when B
// and C arrive, both queue; after A's commit one of them wakes first and writes B and C in one
// transaction. `mine` lives on this stack while others hold its address, so the method must not
// return before `done` is set.
bool SqliteStore::Add(const Submission& submission, int64_t* id, std::string* error) {
    Pending mine{&submission};
    std::unique_lock lock(queueMutex_);
    pending_.push_back(&mine);
    // `done` and `committing_` change under the same lock, so a thread that sees neither set still
    // has its entry in pending_. The loop also absorbs spurious wakeups.
    while (!mine.done) {
        if (committing_) {
            committed_.wait(lock);
            continue;
        }
        // Nobody is writing: take every waiting entry, this one among them.
        committing_ = true;
        std::vector<Pending*> batch;
        batch.swap(pending_);
        // The queue is unlocked during the commit so that new entries can gather for the next
        // batch.
        lock.unlock();
        std::string why;
        const bool stored = Commit(batch, &why);
        lock.lock();
        for (Pending* p : batch) {
            p->stored = stored;
            p->error = why;
            p->done = true;
        }
        committing_ = false;
        // Wakes everyone: this batch's callers have their answer, and one of the later arrivals
        // has to become the next writer.
        committed_.notify_all();
    }
    if (!mine.stored && error != nullptr) *error = mine.error;
    if (mine.stored && id != nullptr) *id = mine.id;
    return mine.stored;
}

bool SqliteStore::Commit(const std::vector<Pending*>& batch, std::string* error) {
    std::lock_guard lock(dbMutex_);
    if (!Exec(db_, "BEGIN IMMEDIATE", error)) return false;
    const auto columns = EntryColumns();
    // With the six entry columns this ends in six question marks. The id is not listed, so the
    // database assigns it.
    std::string sql = "INSERT INTO entries (" + EntryColumnList() + ") VALUES (?";
    for (size_t i = 1; i < columns.size(); ++i) sql += ", ?";
    sql += ")";
    Statement insert;
    bool ok = sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert.handle, nullptr) == SQLITE_OK;
    // One time for the whole batch: its entries share the same `received`.
    const auto now = static_cast<int64_t>(std::time(nullptr));
    for (size_t i = 0; ok && i < batch.size(); ++i) {
        // Numbers are bound as text too; the INTEGER affinity of the columns turns "1200" into
        // 1200 on storing.
        const auto values = EntryValues(*batch[i]->submission, now);
        for (size_t c = 0; ok && c < values.size(); ++c)
            ok = BindText(insert.handle, static_cast<int>(c + 1), values[c]);
        // The statement has to be reset before the next entry can be bound to it.
        ok = ok && sqlite3_step(insert.handle) == SQLITE_DONE && sqlite3_reset(insert.handle) == SQLITE_OK;
        // The id is provisional until the COMMIT; Add passes it on only when the batch was stored.
        if (ok) batch[i]->id = sqlite3_last_insert_rowid(db_);
    }
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    Fail(db_, error);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// Equal scores rank by id, lower first, the same order Prune uses to choose the best entries. On
// failure `entries` may hold the rows read so far.
bool SqliteStore::ReadRanking(size_t limit, bool verifiedOnly, std::vector<StoredEntry>& entries, std::string* error) {
    std::lock_guard lock(dbMutex_);
    entries.clear();
    Statement select;
    const std::string sql = "SELECT id, " + EntryColumnList() + " FROM entries" +
                            (verifiedOnly ? " WHERE replay = 'verified'" : "") + " ORDER BY score DESC, id ASC LIMIT ?";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &select.handle, nullptr) != SQLITE_OK ||
        sqlite3_bind_int64(select.handle, 1, static_cast<sqlite3_int64>(limit)) != SQLITE_OK) {
        return Fail(db_, error);
    }
    const size_t columns = EntryColumns().size();
    std::vector<std::string_view> values(columns);
    int rc;
    while ((rc = sqlite3_step(select.handle)) == SQLITE_ROW) {
        // Column 0 is the id, so the entry columns start at 1. The views last only until the next
        // step, hence the conversion to an entry inside the loop.
        for (size_t c = 0; c < columns; ++c) values[c] = Text(select.handle, static_cast<int>(c + 1));
        entries.push_back(EntryFromValues(sqlite3_column_int64(select.handle, 0), values));
    }
    return rc == SQLITE_DONE || Fail(db_, error);
}

// An entry goes only if it is both old and outside the best. With now 1000 and recentSeconds 100,
// one received at 899 may go and one at 900 stays. Returns the number of entries deleted, or -1.
int64_t SqliteStore::Prune(const Retention& keep, int64_t now, std::string* error) {
    std::lock_guard lock(dbMutex_);
    Statement prune;
    if (sqlite3_prepare_v2(db_,
                           "DELETE FROM entries WHERE received < ?1 AND id NOT IN"
                           " (SELECT id FROM entries ORDER BY score DESC, id ASC LIMIT ?2)",
                           -1, &prune.handle, nullptr) != SQLITE_OK ||
        sqlite3_bind_int64(prune.handle, 1, now - keep.recentSeconds) != SQLITE_OK ||
        sqlite3_bind_int64(prune.handle, 2, static_cast<sqlite3_int64>(keep.best)) != SQLITE_OK ||
        sqlite3_step(prune.handle) != SQLITE_DONE) {
        Fail(db_, error);
        return -1;
    }
    // Read now, because the next DELETE replaces the count.
    const int64_t deleted = sqlite3_changes64(db_);
    // Looks for any row without its entry, not just those of this run, so leftovers of a failed
    // cleanup go next time. AUTOINCREMENT never reuses an id, so a leftover cannot end up with a
    // new entry.
    if (!Exec(db_,
              "DELETE FROM replays WHERE entry_id NOT IN (SELECT id FROM entries);"
              "DELETE FROM replay_jobs WHERE entry_id NOT IN (SELECT id FROM entries);",
              error)) {
        return -1;
    }
    return deleted;
}

namespace {

// How long a taken verification is a worker's before another may take it.
constexpr int64_t kClaimSeconds = 300;
// How long a job left for later waits before it is tried again.
constexpr int64_t kLaterSeconds = 60;

// Prepares `sql` and binds `values` (text or integers) in order.
template <typename... Values>
bool Prepare(sqlite3* db, Statement& statement, const char* sql, const Values&... values) {
    // On false the reason stays on the connection for the caller to fetch with Fail.
    if (sqlite3_prepare_v2(db, sql, -1, &statement.handle, nullptr) != SQLITE_OK) return false;
    int index = 0;
    auto bind = [&](const auto& value) {
        ++index;
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
            return BindText(statement.handle, index, value);
        } else {
            return sqlite3_bind_int64(statement.handle, index, static_cast<sqlite3_int64>(value)) == SQLITE_OK;
        }
    };
    // The fold binds from left to right and stops at the first failure; `index` relies on that
    // order.
    return (bind(values) && ...);
}

// For statements that return no rows. Changing zero rows still counts as success.
template <typename... Values>
bool Step(sqlite3* db, const char* sql, const Values&... values) {
    Statement statement;
    return Prepare(db, statement, sql, values...) && sqlite3_step(statement.handle) == SQLITE_DONE;
}

}  // namespace

// The check and the three writes share one transaction, so two uploads for an entry cannot both
// find it without a record. A refusal is a normal result with nothing written; Failed means the
// database refused.
AttachResult SqliteStore::AttachRecord(int64_t entryId, const std::string& record, std::optional<int64_t> rules,
                                       int64_t now, int64_t windowSeconds, std::string* error) {
    std::lock_guard lock(dbMutex_);
    if (!Exec(db_, "BEGIN IMMEDIATE", error)) return AttachResult::Failed;
    AttachResult result = AttachResult::Failed;
    bool ok = false;
    {
        // The block finalises the SELECT before the COMMIT, since a statement still on a row would
        // keep its read transaction open.
        Statement entry;
        ok = Prepare(db_, entry, "SELECT received, replay FROM entries WHERE id = ?", entryId);
        const int rc = ok ? sqlite3_step(entry.handle) : SQLITE_ERROR;
        ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        if (rc == SQLITE_DONE) {
            result = AttachResult::UnknownEntry;
        } else if (rc == SQLITE_ROW && !Text(entry.handle, 1).empty()) {
            // With received 1000 and a window of 600, an upload at 1600 is still accepted and one
            // at 1601 is too late.
            result = AttachResult::HasRecord;
        } else if (rc == SQLITE_ROW && now - sqlite3_column_int64(entry.handle, 0) > windowSeconds) {
            result = AttachResult::TooLate;
        } else if (rc == SQLITE_ROW) {
            // A missing rules version travels as -1, which NULLIF stores as NULL; VerifyNext
            // offers such a job to workers of every version.
            ok = Step(db_, "INSERT INTO replays (entry_id, record, uploaded) VALUES (?, ?, ?)", entryId, record, now) &&
                 Step(db_, "INSERT INTO replay_jobs (entry_id, rules) VALUES (?, NULLIF(?, -1))", entryId,
                      rules.value_or(-1)) &&
                 Step(db_, "UPDATE entries SET replay = 'queued' WHERE id = ?", entryId);
            if (ok) result = AttachResult::Attached;
        }
    }
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return result;
    Fail(db_, error);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return AttachResult::Failed;
}

// Returns 1 with the record, 0 when the entry has none, -1 on failure. `*record` is written only
// in the first case.
int SqliteStore::ReadRecord(int64_t entryId, std::string* record, std::string* error) {
    std::lock_guard lock(dbMutex_);
    Statement select;
    if (!Prepare(db_, select, "SELECT record FROM replays WHERE entry_id = ?", entryId)) {
        Fail(db_, error);
        return -1;
    }
    const int rc = sqlite3_step(select.handle);
    if (rc == SQLITE_ROW) *record = Text(select.handle, 0);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc == SQLITE_ROW ? 1 : 0;
    Fail(db_, error);
    return -1;
}

// Returns 1 when a job was taken and its outcome saved, even if it was only put off, 0 when none
// is due, -1 on failure.
int SqliteStore::VerifyNext(int64_t rules, int64_t now, const std::function<VerifyOutcome(const ReplayJob&)>& verify,
                            std::string* error) {
    ReplayJob job;
    {
        std::lock_guard lock(dbMutex_);
        if (!Exec(db_, "BEGIN IMMEDIATE", error)) return -1;
        Statement take;
        bool ok = Prepare(db_, take,
                          "SELECT j.entry_id, e.score, r.record FROM replay_jobs j"
                          " JOIN entries e ON e.id = j.entry_id JOIN replays r ON r.entry_id = j.entry_id"
                          " WHERE (j.rules IS NULL OR j.rules = ?) AND j.not_before <= ?"
                          " ORDER BY j.entry_id LIMIT 1",
                          rules, now);
        const int rc = ok ? sqlite3_step(take.handle) : SQLITE_ERROR;
        if (rc == SQLITE_ROW) {
            job.entryId = sqlite3_column_int64(take.handle, 0);
            job.score = static_cast<int32_t>(sqlite3_column_int64(take.handle, 1));
            job.record = Text(take.handle, 2);
            // Taken at 1000, the job is hidden from other workers until 1300. The commit makes the
            // claim visible before the work starts.
            ok =
                Step(db_, "UPDATE replay_jobs SET not_before = ? WHERE entry_id = ?", now + kClaimSeconds, job.entryId);
        }
        ok = ok && (rc == SQLITE_ROW || rc == SQLITE_DONE) &&
             sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            Fail(db_, error);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return -1;
        }
        if (rc == SQLITE_DONE) return 0;
    }
    // Runs without dbMutex_ or a transaction, so a long replay does not hold up the other calls.
    const VerifyOutcome outcome = verify(job);
    std::lock_guard lock(dbMutex_);
    if (!Exec(db_, "BEGIN IMMEDIATE", error)) return -1;
    bool ok;
    if (outcome == VerifyOutcome::Later || outcome == VerifyOutcome::Failed) {
        // Reads the clock again because `now` dates from before the verification. The job stays
        // queued and the entry's status is unchanged.
        ok = Step(db_, "UPDATE replay_jobs SET not_before = ? WHERE entry_id = ?",
                  static_cast<int64_t>(std::time(nullptr)) + kLaterSeconds, job.entryId);
    } else {
        // Status, count and removal from the queue belong together. If the entry was pruned
        // meanwhile, these match no rows and still succeed.
        ok = Step(db_, "UPDATE entries SET replay = ? WHERE id = ?", std::string(ReplayStatus(outcome)), job.entryId) &&
             Step(db_, "UPDATE replays SET checks = checks + 1 WHERE entry_id = ?", job.entryId) &&
             Step(db_, "DELETE FROM replay_jobs WHERE entry_id = ?", job.entryId);
    }
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return 1;
    Fail(db_, error);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return -1;
}

}  // namespace rankingserver
