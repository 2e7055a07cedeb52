#pragma once

// The entries table as both kinds of store see it: its columns (one list, in the order every
// statement names them), an entry as those columns' text values and back, and the ordered
// migrations that bring a database of either kind to the current version. A database records
// the version it is at (SQLite: PRAGMA user_version; PostgreSQL: the schema_version table);
// opening it runs the migrations past that version, in order, in one transaction.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/RankingStore.h"

namespace rankingserver {

// The columns after the id, in statement order.
std::span<const char* const> EntryColumns();
// "score, name, url, comment, received, replay": the list for INSERT and SELECT.
std::string EntryColumnList();
// An entry's column values as text, in EntryColumns() order.
std::vector<std::string> EntryValues(const Submission& submission, int64_t received);
// The entry `id` whose column values (EntryColumns() order) are `values`.
StoredEntry EntryFromValues(int64_t id, std::span<const std::string_view> values);

struct Migration {
    int version;      // the version the database is at after this step
    const char* sql;  // the step, one or more statements
};
// The steps for each kind of store, oldest first; the last one's version is the current.
std::span<const Migration> SqliteMigrations();
std::span<const Migration> PostgresMigrations();

// The steps past `version`, or false with the reason when the database is newer than this
// program knows.
bool PendingMigrations(std::span<const Migration> all, int64_t version, std::span<const Migration>* pending,
                       std::string* error);

}  // namespace rankingserver
