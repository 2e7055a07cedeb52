/*
 * Keeps ranking entries, their recorded runs and the queue of runs to verify in PostgreSQL,
 * through libpq. Open connects once, brings the schema up to date and puts that connection in the
 * pool. A later call borrows a connection through a Lease, sends its statements through Run, and
 * the Lease hands the connection back when the call returns. Run bounds the wait for an answer and
 * sets the caller's connection pointer to null when it gives the connection up, so code with
 * further statements to send must look at that pointer after a failure. Once Open has returned,
 * the pool changes only under mutex_.
 */
#include "server/PostgresStore.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <charconv>
#include <ctime>

#include "server/StoreSchema.h"

namespace rankingserver {
namespace {

// One connection per store worker is enough; more would only queue inside the database.
constexpr size_t kMaxConnections = 8;
// The pause doubles with each failed connect up to the longest: 250, 500, 1000, 2000, 4000 and
// then 4000 ms again, until a connect succeeds.
constexpr auto kFirstBackoff = std::chrono::milliseconds(250);
constexpr auto kLongestBackoff = std::chrono::seconds(4);
// Two servers starting at once must not race to change the schema: the lock serialises them.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(4242017)";

// Clears the result on every way out.
struct Result {
    // Null after a failed Run; PQclear takes that as nothing to do.
    PGresult* handle;
    ~Result() { PQclear(handle); }
};

// libpq ends its messages with a newline, which is trimmed here so that the text fits into a log
// line. A null connection means that libpq could not allocate one, so there is no object to ask
// for a message.
std::string Message(pg_conn* connection) {
    std::string text = connection != nullptr ? PQerrorMessage(connection) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Results arrive in text format, so numbers are parsed from their digits. An SQL NULL has length
// 0, nothing is parsed, and the answer is 0.
int64_t Integer(const PGresult* result, int row, int column) {
    const char* text = PQgetvalue(result, row, column);
    int64_t value = 0;
    std::from_chars(text, text + PQgetlength(result, row, column), value);
    return value;
}

// Waits until `connection`'s socket is ready for `events` or `deadline` passes.
bool WaitFor(pg_conn* connection, short events, std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left is cut to whole milliseconds, so 0.6 ms counts as none. Returning here also
    // keeps a negative number from poll, which would take it as "wait without limit".
    if (left.count() <= 0) return false;
    pollfd p{PQsocket(connection), events, 0};
    // An error or hang-up on the socket also makes poll return more than 0; the libpq call the
    // caller makes next then reports the failure.
    return poll(&p, 1, static_cast<int>(left.count())) > 0;
}

}  // namespace

// A connection borrowed from the pool for one call; a broken one is dropped on return.
class PostgresStore::Lease {
public:
    // When Acquire fails, the lease holds null and `error` has the reason; callers check get()
    // before anything else.
    Lease(PostgresStore& store, std::string* error) : store_(store), connection_(store.Acquire(error)) {}
    ~Lease() { store_.Release(connection_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    // Returned by reference so that Run can null it on dropping the connection. The destructor
    // then hands Release a null instead of a freed connection.
    pg_conn*& get() { return connection_; }

private:
    PostgresStore& store_;
    pg_conn* connection_;
};

// The URI is parsed only to learn its password, which Masked later takes out of messages. A URI
// that cannot be parsed is not reported here: Connect hands the same text to libpq, and that
// attempt fails with a reason.
PostgresStore::PostgresStore(std::string uri, const StoreSettings& settings)
    : uri_(std::move(uri)), settings_(settings) {
    if (PQconninfoOption* options = PQconninfoParse(uri_.c_str(), nullptr)) {
        // The array ends with an entry whose keyword is null; options the URI does not set have a
        // null value.
        for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
            if (std::string_view(o->keyword) == "password" && o->val != nullptr) password_ = o->val;
        }
        PQconninfoFree(options);
    }
}

pg_conn* PostgresStore::Connect(std::string* error) const {
    // Rounds up to whole seconds: a deadline of 2500 ms gives (2500 + 999) / 1000 = 3, and one of
    // 500 ms gives 1, raised to 2.
    const auto ms = settings_.deadline.count();
    // libpq counts whole seconds and takes less than 2 as 2.
    const std::string connectTimeout = std::to_string(std::max<int64_t>(2, (ms + 999) / 1000));
    // The database ends an overlong statement or lock wait by itself, so work does not go on there
    // for a caller that has given up. Both settings are in milliseconds when no unit is written.
    const std::string options = "-c statement_timeout=" + std::to_string(ms) + " -c lock_timeout=" + std::to_string(ms);
    // The URI comes last: what it sets wins over these defaults.
    const char* keywords[] = {"connect_timeout",     "keepalives",       "keepalives_idle",
                              "keepalives_interval", "keepalives_count", "options",
                              "client_encoding",     "dbname",           nullptr};
    const char* values[] = {connectTimeout.c_str(), "1",    "10",         "5",    "3",
                            options.c_str(),        "UTF8", uri_.c_str(), nullptr};
    // The final 1 lets libpq expand the "dbname" value as a whole connection URI instead of taking
    // it as a plain database name.
    pg_conn* connection = PQconnectdbParams(keywords, values, 1);
    if (connection == nullptr || PQstatus(connection) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied out before PQfinish frees it.
        if (error != nullptr) *error = Masked(Message(connection));
        PQfinish(connection);
        return nullptr;
    }
    // From here on sending does not block on a full socket, so Run has to push the rest out with
    // PQflush and wait with its own deadline.
    PQsetnonblocking(connection, 1);
    return connection;
}

// Sends the statement, waits for the answer by polling the socket, then reads every result. There
// are two kinds of failure: if no answer came, the connection is closed and `connection` becomes
// null; if the database refused the statement, the connection stays, possibly inside a failed
// transaction. On success the caller owns the result and must clear it, which the Result struct
// does.
PGresult* PostgresStore::Run(pg_conn*& connection, const std::string& sql, const std::vector<std::string>& params,
                             int expected, std::string* error) const {
    const auto deadline = std::chrono::steady_clock::now() + settings_.deadline;
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string& p : params) {
        // Only pointers are stored, so `params` must stay unchanged until the statement has been
        // handed to libpq below.
        values.push_back(p.c_str());
        lengths.push_back(static_cast<int>(p.size()));
    }
    // Without parameters the simple protocol is used, which allows several statements in one
    // string, as a migration step may need. With parameters PostgreSQL accepts just one statement.
    const int sent = params.empty() ? PQsendQuery(connection, sql.c_str())
                                    : PQsendQueryParams(connection, sql.c_str(), static_cast<int>(params.size()),
                                                        nullptr, values.data(), lengths.data(), nullptr, 0);
    bool answered = sent == 1;
    while (answered) {
        // PQflush gives 0 when all is sent, 1 when some is left and -1 on failure. While some is
        // left, incoming data is read too: a database blocked on writing to this side would
        // otherwise never get round to reading the rest.
        const int flushed = PQflush(connection);
        if (flushed == 0) break;
        answered = flushed > 0 && WaitFor(connection, POLLOUT | POLLIN, deadline) && PQconsumeInput(connection) == 1;
    }
    // While PQisBusy says 1, PQgetResult would block with no deadline, so input is gathered here
    // first.
    while (answered && PQisBusy(connection) == 1) {
        answered = WaitFor(connection, POLLIN, deadline) && PQconsumeInput(connection) == 1;
    }
    if (!answered) {
        // Tells a passed deadline from a broken connection, for which libpq's own message is the
        // better reason. If the statement was never sent, it is not called late.
        const bool late = sent == 1 && std::chrono::steady_clock::now() >= deadline;
        if (error != nullptr) {
            *error = late ? "the database did not answer within " + std::to_string(settings_.deadline.count()) + " ms"
                          : Masked(Message(connection));
        }
        // Whatever the database does with the statement now, this connection is done with it.
        PQfinish(connection);
        // The null tells the caller and its Lease that the connection is gone; using the old
        // pointer would touch freed memory.
        connection = nullptr;
        return nullptr;
    }
    // Every result of the statement(s); the first failure or the last success is the answer.
    PGresult* answer = nullptr;
    bool failed = false;
    // libpq accepts the next statement only after PQgetResult has returned null, so the loop runs
    // to the end even after a failure.
    while (PGresult* result = PQgetResult(connection)) {
        if (failed) {
            PQclear(result);
            continue;
        }
        // An earlier success is replaced by the newer result; the first time round this clears
        // null.
        PQclear(answer);
        answer = result;
        failed = PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK;
    }
    // `expected` is PGRES_COMMAND_OK for statements without rows and PGRES_TUPLES_OK for SELECT
    // and RETURNING. A success of the other kind counts as a failure too.
    if (answer == nullptr || PQresultStatus(answer) != expected) {
        if (error != nullptr) {
            *error = Masked(answer != nullptr && *PQresultErrorMessage(answer) != '\0' ? PQresultErrorMessage(answer)
                                                                                       : Message(connection));
            while (!error->empty() && (error->back() == '\n' || error->back() == ' ')) error->pop_back();
        }
        PQclear(answer);
        return nullptr;
    }
    return answer;
}

// Does everything in one transaction, so other servers see either the old schema or the finished
// one. The advisory lock lasts until that transaction ends. A false return leaves the transaction
// open; Open then closes the connection, which rolls it back.
bool PostgresStore::MigrateSchema(pg_conn*& connection, std::string* error) const {
    auto exec = [&](const std::string& sql, const std::vector<std::string>& params = {}) {
        Result result{connection != nullptr ? Run(connection, sql, params, PGRES_COMMAND_OK, error) : nullptr};
        return result.handle != nullptr;
    };
    // At warning level the database does not send the "already exists, skipping" notice that
    // CREATE TABLE IF NOT EXISTS causes, and which libpq would print to stderr.
    if (!exec("SET client_min_messages TO warning") || !exec("BEGIN")) return false;
    Result locked{Run(connection, kSchemaLock, {}, PGRES_TUPLES_OK, error)};
    if (locked.handle == nullptr || !exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
        return false;
    }
    // Read only after the lock is held, so a server that waited sees the version the other one
    // committed. A table without rows counts as version 0.
    Result version{Run(connection, "SELECT coalesce(max(version), 0) FROM schema_version", {}, PGRES_TUPLES_OK, error)};
    if (version.handle == nullptr) return false;
    std::span<const Migration> pending;
    if (!PendingMigrations(PostgresMigrations(), Integer(version.handle, 0, 0), &pending, error)) return false;
    for (const Migration& step : pending) {
        if (!exec(step.sql)) return false;
    }
    // Delete and insert keep the table at one row, holding the version of the last known
    // migration. With nothing pending the same number is written again.
    return exec("DELETE FROM schema_version") &&
           exec("INSERT INTO schema_version (version) VALUES ($1::integer)",
                {std::to_string(PostgresMigrations().back().version)}) &&
           exec("COMMIT");
}

std::unique_ptr<RankingStore> PostgresStore::Open(const std::string& uri, const StoreSettings& settings,
                                                  std::string* error) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<PostgresStore> store(new PostgresStore(uri, settings));
    pg_conn* connection = store->Connect(error);
    if (connection == nullptr) return nullptr;
    if (!store->MigrateSchema(connection, error)) {
        PQfinish(connection);
        return nullptr;
    }
    // No lock is needed yet: no other thread can know the store before it is returned. The
    // connection used for the migration becomes the first in the pool.
    store->open_ = 1;
    store->idle_.push_back(connection);
    return store;
}

PostgresStore::~PostgresStore() {
    // Closes only idle connections, so every Lease must have ended before the store is destroyed.
    for (pg_conn* connection : idle_) PQfinish(connection);
}

// Prefers an idle connection, even during the pause after a failed connect, and opens a new one
// only when none is idle. It waits while none is idle and the limit is reached.
pg_conn* PostgresStore::Acquire(std::string* error) {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty() || open_ < kMaxConnections; });
    if (!idle_.empty()) {
        pg_conn* connection = idle_.back();
        idle_.pop_back();
        return connection;
    }
    // During the pause callers fail at once with the last reason, instead of each waiting through
    // a connect timeout of its own.
    if (Clock::now() < nextConnect_) {
        if (error != nullptr) *error = lastConnectError_;
        return nullptr;
    }
    // The slot is taken before the lock is let go, so threads arriving meanwhile cannot go past
    // the limit. Connecting can take seconds, and holding the lock that long would keep others
    // from borrowing or returning connections.
    ++open_;
    lock.unlock();
    std::string why;
    pg_conn* connection = Connect(&why);
    lock.lock();
    if (connection == nullptr) {
        --open_;
        backoff_ =
            std::min<Clock::duration>(kLongestBackoff, backoff_ == Clock::duration{} ? kFirstBackoff : backoff_ * 2);
        nextConnect_ = Clock::now() + backoff_;
        lastConnectError_ = why;
        if (error != nullptr) *error = why;
        // The slot is free again, so one waiter may go on; it normally finds the pause running and
        // fails with this same reason.
        available_.notify_one();
    } else {
        backoff_ = {};
    }
    return connection;
}

void PostgresStore::Release(pg_conn* connection) {
    if (connection == nullptr) {
        available_.notify_one();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Only a connection outside any transaction goes back to the pool. This is what cleans up
        // after an early return between BEGIN and COMMIT: the connection is closed, and the
        // database rolls the transaction back and frees its locks.
        if (PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE) {
            idle_.push_back(connection);
        } else {
            PQfinish(connection);
            --open_;
        }
    }
    available_.notify_one();
}

bool PostgresStore::Add(const Submission& submission, int64_t* id, std::string* error) {
    Lease lease(*this, error);
    if (lease.get() == nullptr) return false;
    const auto columns = EntryColumns();
    std::string sql = "INSERT INTO entries (" + EntryColumnList() + ") VALUES ($1";
    // Numbers one placeholder per column: three columns give "$1, $2, $3". EntryValues must supply
    // its values in the order of EntryColumnList.
    for (size_t i = 1; i < columns.size(); ++i) sql += ", $" + std::to_string(i + 1);
    sql += ") RETURNING id";
    // The statement commits on its own: its answer means the entry is durable.
    Result insert{Run(lease.get(), sql, EntryValues(submission, static_cast<int64_t>(std::time(nullptr))),
                      PGRES_TUPLES_OK, error)};
    if (insert.handle != nullptr && id != nullptr) *id = Integer(insert.handle, 0, 0);
    return insert.handle != nullptr;
}

bool PostgresStore::ReadRanking(size_t limit, bool verifiedOnly, std::vector<StoredEntry>& entries,
                                std::string* error) {
    // Cleared before anything can fail, so a false return never leaves rows of an earlier call.
    // Among equal scores the lower id, the earlier entry, ranks first.
    entries.clear();
    Lease lease(*this, error);
    if (lease.get() == nullptr) return false;
    Result select{Run(lease.get(),
                      "SELECT id, " + EntryColumnList() + " FROM entries" +
                          (verifiedOnly ? " WHERE replay = 'verified'" : "") +
                          " ORDER BY score DESC, id ASC LIMIT $1::bigint",
                      {std::to_string(limit)}, PGRES_TUPLES_OK, error)};
    if (select.handle == nullptr) return false;
    const int rows = PQntuples(select.handle);
    const size_t columns = EntryColumns().size();
    // The views point into the result's memory, which is freed when this method returns; the
    // vector is refilled for each row.
    std::vector<std::string_view> values(columns);
    for (int row = 0; row < rows; ++row) {
        for (size_t c = 0; c < columns; ++c) {
            // Column 0 is the id, so the entry's own columns start at 1.
            const int column = static_cast<int>(c + 1);
            values[c] = std::string_view(PQgetvalue(select.handle, row, column),
                                         static_cast<size_t>(PQgetlength(select.handle, row, column)));
        }
        entries.push_back(EntryFromValues(Integer(select.handle, row, 0), values));
    }
    return true;
}

// Deletes an entry only if it is both old and outside the best ones. With now = 1000000 and
// recentSeconds = 86400, one received before 913600 goes unless its score keeps it. The ORDER BY
// is that of ReadRanking, so ties are cut the same way. Gives the number deleted, or -1.
int64_t PostgresStore::Prune(const Retention& keep, int64_t now, std::string* error) {
    Lease lease(*this, error);
    if (lease.get() == nullptr) return -1;
    Result prune{Run(lease.get(),
                     "DELETE FROM entries WHERE received < $1::bigint AND id NOT IN"
                     " (SELECT id FROM entries ORDER BY score DESC, id ASC LIMIT $2::bigint)",
                     {std::to_string(now - keep.recentSeconds), std::to_string(keep.best)}, PGRES_COMMAND_OK, error)};
    if (prune.handle == nullptr) return -1;
    int64_t deleted = 0;
    const char* count = PQcmdTuples(prune.handle);
    std::from_chars(count, count + std::char_traits<char>::length(count), deleted);
    // Each of these commits by itself. If one fails, the entries are already gone, but the next
    // prune catches the leftovers, because they are found by their missing entry and not by what
    // was just deleted.
    for (const char* orphans : {"DELETE FROM replays WHERE entry_id NOT IN (SELECT id FROM entries)",
                                "DELETE FROM replay_jobs WHERE entry_id NOT IN (SELECT id FROM entries)"}) {
        Result done{Run(lease.get(), orphans, {}, PGRES_COMMAND_OK, error)};
        if (done.handle == nullptr) return -1;
    }
    return deleted;
}

namespace {

// How long a job left for later waits before it is tried again.
constexpr int64_t kLaterSeconds = 60;

}  // namespace

AttachResult PostgresStore::AttachRecord(int64_t entryId, const std::string& record, std::optional<int64_t> rules,
                                         int64_t now, int64_t windowSeconds, std::string* error) {
    Lease lease(*this, error);
    if (lease.get() == nullptr) return AttachResult::Failed;
    pg_conn*& connection = lease.get();
    auto exec = [&](const char* sql, const std::vector<std::string>& params = {}) {
        Result result{connection != nullptr ? Run(connection, sql, params, PGRES_COMMAND_OK, error) : nullptr};
        return result.handle != nullptr;
    };
    if (!exec("BEGIN")) return AttachResult::Failed;
    // The entry's row is locked until the commit: two uploads for one entry take turns.
    Result entry{Run(connection, "SELECT received, replay FROM entries WHERE id = $1::bigint FOR UPDATE",
                     {std::to_string(entryId)}, PGRES_TUPLES_OK, error)};
    AttachResult result = AttachResult::Failed;
    if (entry.handle == nullptr) return result;  // the connection is dropped, and the transaction with it
    // An empty `replay` column means no record yet, and the update below sets it to 'queued', so a
    // second upload ends in HasRecord. The window includes its last second: with 600 allowed, an
    // entry received at 1000 still takes a record at 1600, but not at 1601.
    if (PQntuples(entry.handle) == 0) {
        result = AttachResult::UnknownEntry;
    } else if (PQgetlength(entry.handle, 0, 1) > 0) {
        result = AttachResult::HasRecord;
    } else if (now - Integer(entry.handle, 0, 0) > windowSeconds) {
        result = AttachResult::TooLate;
    } else {
        const std::string id = std::to_string(entryId);
        // The record, its job and the entry's status are written together or not at all. A record
        // without rules is passed as -1, stored as NULL, and VerifyNext hands such a job to a
        // verifier of any rules.
        if (!exec("INSERT INTO replays (entry_id, record, uploaded) VALUES ($1::bigint, $2, $3::bigint)",
                  {id, record, std::to_string(now)}) ||
            !exec("INSERT INTO replay_jobs (entry_id, rules) VALUES ($1::bigint, NULLIF($2::bigint, -1))",
                  {id, std::to_string(rules.value_or(-1))}) ||
            !exec("UPDATE entries SET replay = 'queued' WHERE id = $1::bigint", {id})) {
            // Rolling back makes the connection fit for the pool again; without it the lease would
            // have to close it.
            if (connection != nullptr) exec("ROLLBACK");
            return AttachResult::Failed;
        }
        result = AttachResult::Attached;
    }
    // Refusals commit as well. They wrote nothing, but the commit frees the row lock and leaves
    // the connection idle.
    return exec("COMMIT") ? result : AttachResult::Failed;
}

// Gives 1 with `record` filled, 0 when the entry has no record, and -1 on failure; `record` is
// left alone in the last two cases.
int PostgresStore::ReadRecord(int64_t entryId, std::string* record, std::string* error) {
    Lease lease(*this, error);
    if (lease.get() == nullptr) return -1;
    Result select{Run(lease.get(), "SELECT record FROM replays WHERE entry_id = $1::bigint", {std::to_string(entryId)},
                      PGRES_TUPLES_OK, error)};
    if (select.handle == nullptr) return -1;
    if (PQntuples(select.handle) == 0) return 0;
    record->assign(PQgetvalue(select.handle, 0, 0), static_cast<size_t>(PQgetlength(select.handle, 0, 0)));
    return 1;
}

// Takes the job with the lowest entry id that is due and not locked by another taker. The
// transaction, and with it the connection, stays open while `verify` runs. Gives 1 when an outcome
// was committed, even if that only puts the job off, 0 when there is no job, and -1 on failure.
// Should `verify` throw, the lease closes the connection and the job is free again.
int PostgresStore::VerifyNext(int64_t rules, int64_t now, const std::function<VerifyOutcome(const ReplayJob&)>& verify,
                              std::string* error) {
    Lease lease(*this, error);
    if (lease.get() == nullptr) return -1;
    pg_conn*& connection = lease.get();
    auto exec = [&](const char* sql, const std::vector<std::string>& params = {}) {
        Result result{connection != nullptr ? Run(connection, sql, params, PGRES_COMMAND_OK, error) : nullptr};
        return result.handle != nullptr;
    };
    if (!exec("BEGIN")) return -1;
    Result take{Run(connection,
                    "SELECT j.entry_id, e.score, r.record FROM replay_jobs j"
                    " JOIN entries e ON e.id = j.entry_id JOIN replays r ON r.entry_id = j.entry_id"
                    " WHERE (j.rules IS NULL OR j.rules = $1::bigint) AND j.not_before <= $2::bigint"
                    " ORDER BY j.entry_id LIMIT 1 FOR UPDATE OF j SKIP LOCKED",
                    {std::to_string(rules), std::to_string(now)}, PGRES_TUPLES_OK, error)};
    if (take.handle == nullptr) return -1;
    if (PQntuples(take.handle) == 0) return exec("ROLLBACK") ? 0 : -1;
    ReplayJob job;
    job.entryId = Integer(take.handle, 0, 0);
    job.score = static_cast<int32_t>(Integer(take.handle, 0, 1));
    job.record.assign(PQgetvalue(take.handle, 0, 2), static_cast<size_t>(PQgetlength(take.handle, 0, 2)));
    const VerifyOutcome outcome = verify(job);
    const std::string id = std::to_string(job.entryId);
    bool ok;
    if (outcome == VerifyOutcome::Later || outcome == VerifyOutcome::Failed) {
        // The delay counts from the clock after `verify`, not from `now`: if a run started at 1000
        // and took 90 seconds, the retry is due at 1150, whereas 1000 + 60 would already have
        // passed.
        ok = exec("UPDATE replay_jobs SET not_before = $2::bigint WHERE entry_id = $1::bigint",
                  {id, std::to_string(static_cast<int64_t>(std::time(nullptr)) + kLaterSeconds)});
    } else {
        // A final outcome sets the entry's status, counts the check and removes the job in one
        // commit, so a job never outlives its verdict.
        ok = exec("UPDATE entries SET replay = $2 WHERE id = $1::bigint", {id, ReplayStatus(outcome)}) &&
             exec("UPDATE replays SET checks = checks + 1 WHERE entry_id = $1::bigint", {id}) &&
             exec("DELETE FROM replay_jobs WHERE entry_id = $1::bigint", {id});
    }
    // A failed statement leaves the transaction aborted; the lease drops such a connection.
    return ok && exec("COMMIT") ? 1 : -1;
}

}  // namespace rankingserver
