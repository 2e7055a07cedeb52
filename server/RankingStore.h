#pragma once

// Where the ranking's entries live. Two kinds: an SQLite database file (the default, embedded)
// and a PostgreSQL database (a postgresql:// or postgres:// connection URI), which several
// servers on several machines can share. Every store is safe to use from several threads.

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

class RankingStore {
public:
    // Opens the store `location` names (a PostgreSQL URI, else an SQLite file, created when
    // missing) with its table; nullptr with the reason in `error` when it cannot be used.
    static std::unique_ptr<RankingStore> Open(const std::string& location, std::string* error);
    // Whether `location` names a PostgreSQL database.
    static bool IsPostgresLocation(std::string_view location);

    virtual ~RankingStore() = default;

    // Stores one entry received now; true only once the entry is durably stored.
    virtual bool Add(const Submission& submission) = 0;
    // The `limit` best entries: highest score first, earlier entries first among equal scores.
    virtual std::vector<StoredEntry> Best(size_t limit) = 0;
};

// `location` fit to print: a PostgreSQL URI without its password.
std::string PrintableLocation(const std::string& location);

}  // namespace rankingserver
