/*
 * Defines the stored form of an entry and the steps that build its tables, for both kinds of
 * database. The stores build their SQL from one column list and pass values by position, so the
 * list, EntryValues and EntryFromValues must agree in order. At opening, a store hands its
 * migration table and the recorded version to PendingMigrations and runs what comes back. The
 * tables are constant, so the returned spans stay valid for the life of the program.
 */
#include "server/StoreSchema.h"

#include <array>
#include <charconv>

namespace rankingserver {
namespace {

// A new column needs a migration in both tables below and a place in both conversion functions.
constexpr std::array<const char*, 6> kColumns = {"score", "name", "url", "comment", "received", "replay"};

// Does not throw: text without a leading number, or a number out of range, gives 0.
int64_t Integer(std::string_view text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Version 1 is the table as the first servers made it (without a version recorded); its
// IF NOT EXISTS lets such a database pass through it unchanged.
constexpr Migration kSqlite[] = {
    {1,
     "CREATE TABLE IF NOT EXISTS entries ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " score INTEGER NOT NULL,"
     " name TEXT NOT NULL,"
     " url TEXT NOT NULL,"
     " comment TEXT NOT NULL,"
     " received INTEGER NOT NULL);"
     "CREATE INDEX IF NOT EXISTS entries_by_score ON entries (score DESC, id);"},
    // Retention finds the old entries by their time.
    {2, "CREATE INDEX entries_by_received ON entries (received);"},
    // Recorded runs, and the queue of their verifications (rules NULL: a record that names no
    // rules version; not_before: when a worker may take the job, again).
    {3,
     "ALTER TABLE entries ADD COLUMN replay TEXT NOT NULL DEFAULT '';"
     "CREATE INDEX entries_verified_by_score ON entries (score DESC, id) WHERE replay = 'verified';"
     "CREATE TABLE replays ("
     " entry_id INTEGER PRIMARY KEY,"
     " record TEXT NOT NULL,"
     " uploaded INTEGER NOT NULL,"
     " checks INTEGER NOT NULL DEFAULT 0);"
     "CREATE TABLE replay_jobs ("
     " entry_id INTEGER PRIMARY KEY,"
     " rules INTEGER,"
     " not_before INTEGER NOT NULL DEFAULT 0);"},
};

// Same version numbers and columns as the SQLite steps. Ids and times are BIGINT because INTEGER
// has only 32 bits in PostgreSQL, while in SQLite it holds 64.
constexpr Migration kPostgres[] = {
    {1,
     "CREATE TABLE IF NOT EXISTS entries ("
     " id BIGSERIAL PRIMARY KEY,"
     " score INTEGER NOT NULL,"
     " name TEXT NOT NULL,"
     " url TEXT NOT NULL,"
     " comment TEXT NOT NULL,"
     " received BIGINT NOT NULL);"
     "CREATE INDEX IF NOT EXISTS entries_by_score ON entries (score DESC, id);"},
    {2, "CREATE INDEX entries_by_received ON entries (received);"},
    {3,
     "ALTER TABLE entries ADD COLUMN replay TEXT NOT NULL DEFAULT '';"
     "CREATE INDEX entries_verified_by_score ON entries (score DESC, id) WHERE replay = 'verified';"
     "CREATE TABLE replays ("
     " entry_id BIGINT PRIMARY KEY,"
     " record TEXT NOT NULL,"
     " uploaded BIGINT NOT NULL,"
     " checks INTEGER NOT NULL DEFAULT 0);"
     "CREATE TABLE replay_jobs ("
     " entry_id BIGINT PRIMARY KEY,"
     " rules BIGINT,"
     " not_before BIGINT NOT NULL DEFAULT 0);"},
};

}  // namespace

std::span<const char* const> EntryColumns() { return kColumns; }

std::string EntryColumnList() {
    std::string list;
    for (const char* column : kColumns) list += (list.empty() ? "" : ", ") + std::string(column);
    return list;
}

// A new entry starts with kReplayNone; the stores change its status later.
std::vector<std::string> EntryValues(const Submission& submission, int64_t received) {
    return {std::to_string(submission.score), submission.name, submission.url, submission.comment,
            std::to_string(received),         kReplayNone};
}

// `values` must hold at least six items; the count is not checked. The text is copied, so the
// views may end after the call.
StoredEntry EntryFromValues(int64_t id, std::span<const std::string_view> values) {
    StoredEntry entry;
    entry.id = id;
    entry.submission.score = static_cast<int32_t>(Integer(values[0]));
    entry.submission.name = values[1];
    entry.submission.url = values[2];
    entry.submission.comment = values[3];
    entry.received = Integer(values[4]);
    entry.replay = values[5];
    return entry;
}

std::span<const Migration> SqliteMigrations() { return kSqlite; }
std::span<const Migration> PostgresMigrations() { return kPostgres; }

// `all` must be non-empty and sorted by version. A newer database is refused rather than written
// with a schema this program does not know.
bool PendingMigrations(std::span<const Migration> all, int64_t version, std::span<const Migration>* pending,
                       std::string* error) {
    if (version > all.back().version) {
        if (error != nullptr) {
            *error = "the database is at schema version " + std::to_string(version) + ", newer than this server's " +
                     std::to_string(all.back().version);
        }
        return false;
    }
    // For version 1 of 3, `first` stops at index 1 and steps 2 and 3 are returned; for version 3
    // the span is empty, which is still success.
    size_t first = 0;
    while (first < all.size() && all[first].version <= version) ++first;
    *pending = all.subspan(first);
    return true;
}

}  // namespace rankingserver
