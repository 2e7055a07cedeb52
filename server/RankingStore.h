#pragma once

// Where the ranking's entries live. Two kinds: an SQLite database file (the default, embedded)
// and a PostgreSQL database (a postgresql:// or postgres:// connection URI), which several
// servers on several machines can share. Every store is safe to use from several threads; no
// call waits on the database longer than the store's deadline.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/SubmissionForm.h"

namespace rankingserver {

// Where an entry's recorded run stands: none sent, waiting for a verification worker, or
// replayed with one of three outcomes.
inline constexpr const char* kReplayNone = "";
inline constexpr const char* kReplayQueued = "queued";
inline constexpr const char* kReplayVerified = "verified";
inline constexpr const char* kReplayMismatch = "mismatch";
inline constexpr const char* kReplayUnreadable = "unreadable";

struct StoredEntry {
    int64_t id = 0;
    int64_t received = 0;  // seconds since 1970
    Submission submission;
    std::string replay = kReplayNone;
};

enum class AttachResult { Attached, UnknownEntry, HasRecord, TooLate, Failed };

// A verification the store hands a worker: the entry and its record.
struct ReplayJob {
    int64_t entryId = 0;
    int32_t score = 0;
    std::string record;
};
// Verified, Mismatch, Unreadable settle the entry; Later leaves the record waiting (another
// rules version, or a simulator that failed) and Failed does too, for a while.
enum class VerifyOutcome { Verified, Mismatch, Unreadable, Later, Failed };
const char* ReplayStatus(VerifyOutcome outcome);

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

    // Stores one entry received now; true only once the entry is durably stored (its id in
    // `id`), else false with the store's reason in `error`.
    virtual bool Add(const Submission& submission, int64_t* id, std::string* error) = 0;
    bool Add(const Submission& submission, std::string* error) { return Add(submission, nullptr, error); }
    bool Add(const Submission& submission) { return Add(submission, nullptr, nullptr); }
    // The `limit` best entries (only verified ones when `verifiedOnly`): highest score first,
    // earlier entries first among equal scores; false with the reason when they cannot be read.
    virtual bool ReadRanking(size_t limit, bool verifiedOnly, std::vector<StoredEntry>& entries,
                             std::string* error) = 0;
    bool ReadBest(size_t limit, std::vector<StoredEntry>& entries, std::string* error) {
        return ReadRanking(limit, false, entries, error);
    }
    // ReadBest, empty when the entries cannot be read.
    std::vector<StoredEntry> Best(size_t limit);
    // Deletes every entry that is neither among the `keep.best` best nor received within
    // `keep.recentSeconds` of `now`; the number deleted, or -1 with the reason.
    // (Their records and verifications go with them.)
    virtual int64_t Prune(const Retention& keep, int64_t now, std::string* error) = 0;

    // Keeps `record` (of rules version `rules`, if it says) as entry `entryId`'s run and queues
    // its verification: only once per entry, and only within `windowSeconds` of the entry.
    virtual AttachResult AttachRecord(int64_t entryId, const std::string& record, std::optional<int64_t> rules,
                                      int64_t now, int64_t windowSeconds, std::string* error);
    // Entry `entryId`'s record: 1 found, 0 none, -1 with the reason.
    virtual int ReadRecord(int64_t entryId, std::string* record, std::string* error);
    // Takes one waiting verification of rules version `rules` (or of none), no other taker can
    // have it meanwhile, runs `verify` on it and stores the outcome: 1 done, 0 nothing waiting,
    // -1 with the reason (the job stays queued).
    virtual int VerifyNext(int64_t rules, int64_t now, const std::function<VerifyOutcome(const ReplayJob&)>& verify,
                           std::string* error);
};

// `location` fit to print: a PostgreSQL URI without its password (in the user part or as a
// password= parameter).
std::string PrintableLocation(const std::string& location);

// `text` with every occurrence of `secret` masked.
std::string MaskSecret(std::string text, const std::string& secret);

}  // namespace rankingserver
