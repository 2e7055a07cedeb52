#pragma once

// Where the ranking's entries live. Two kinds: an SQLite database file (the default, embedded)
// and a PostgreSQL database (a postgresql:// or postgres:// connection URI), which several
// servers on several machines can share. Every store is safe to use from several threads; no
// call waits on the database longer than the store's deadline.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/SubmissionForm.h"

namespace rankingserver {

struct StoredEntry {
    int64_t id = 0;
    int64_t received = 0;  // seconds since 1970
    Submission submission;
};

// What pruning keeps: the best entries, and every entry received lately.
struct Retention {
    size_t best = 10000;
    int64_t recentSeconds = 30 * 24 * 3600;
};

struct StoreSettings {
    // The longest a store call waits on the database: SQLite's busy timeout; PostgreSQL's
    // connect, statement and lock timeouts and the wait for any answer.
    std::chrono::milliseconds deadline{2000};
};

class RankingStore {
public:
    // Opens the store `location` names (a PostgreSQL URI, else an SQLite file, created when
    // missing), checks that it can be read and written and brings its schema to the current
    // version; nullptr with the reason in `error` when it cannot be used.
    static std::unique_ptr<RankingStore> Open(const std::string& location, std::string* error,
                                              const StoreSettings& settings = {});
    // Whether `location` names a PostgreSQL database.
    static bool IsPostgresLocation(std::string_view location);

    virtual ~RankingStore() = default;

    // Stores one entry received now; true only once the entry is durably stored, else false
    // with the store's reason in `error`.
    virtual bool Add(const Submission& submission, std::string* error) = 0;
    bool Add(const Submission& submission) { return Add(submission, nullptr); }
    // The `limit` best entries: highest score first, earlier entries first among equal scores;
    // false with the reason when they cannot be read.
    virtual bool ReadBest(size_t limit, std::vector<StoredEntry>& entries, std::string* error) = 0;
    // ReadBest, empty when the entries cannot be read.
    std::vector<StoredEntry> Best(size_t limit);
    // Deletes every entry that is neither among the `keep.best` best nor received within
    // `keep.recentSeconds` of `now`; the number deleted, or -1 with the reason.
    virtual int64_t Prune(const Retention& keep, int64_t now, std::string* error) = 0;
};

// `location` fit to print: a PostgreSQL URI without its password (in the user part or as a
// password= parameter).
std::string PrintableLocation(const std::string& location);

// `text` with every occurrence of `secret` masked.
std::string MaskSecret(std::string text, const std::string& secret);

}  // namespace rankingserver
