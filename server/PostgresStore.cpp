#include "server/PostgresStore.h"

#include <libpq-fe.h>

#include <charconv>
#include <ctime>

namespace rankingserver {
namespace {

// One connection per server worker is enough; more would only queue inside the database.
constexpr size_t kMaxConnections = 8;

// Two servers starting at once must not race to create the table: the advisory lock
// serialises them.
constexpr const char* kSchema =
    "SET client_min_messages TO warning;"
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(4242017);"
    "CREATE TABLE IF NOT EXISTS entries ("
    " id BIGSERIAL PRIMARY KEY,"
    " score INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " url TEXT NOT NULL,"
    " comment TEXT NOT NULL,"
    " received BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS entries_by_score ON entries (score DESC, id);"
    "COMMIT;";

// Clears the result on every way out.
struct Result {
    PGresult* handle;
    ~Result() { PQclear(handle); }
    ExecStatusType Status() const { return PQresultStatus(handle); }
};

std::string Message(pg_conn* connection) {
    std::string text = connection != nullptr ? PQerrorMessage(connection) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

pg_conn* Connect(const std::string& uri, std::string* error) {
    pg_conn* connection = PQconnectdb(uri.c_str());
    if (connection == nullptr || PQstatus(connection) != CONNECTION_OK ||
        PQsetClientEncoding(connection, "UTF8") != 0) {
        if (error != nullptr) *error = Message(connection);
        PQfinish(connection);
        return nullptr;
    }
    return connection;
}

int64_t Integer(const PGresult* result, int row, int column) {
    const char* text = PQgetvalue(result, row, column);
    int64_t value = 0;
    std::from_chars(text, text + PQgetlength(result, row, column), value);
    return value;
}

std::string Text(const PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column), static_cast<size_t>(PQgetlength(result, row, column)));
}

}  // namespace

// A connection borrowed from the pool for one statement; a broken one is dropped on return.
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : store_(store), connection_(store.Acquire(nullptr)) {}
    ~Lease() { store_.Release(connection_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    pg_conn* get() const { return connection_; }

private:
    PostgresStore& store_;
    pg_conn* connection_;
};

std::unique_ptr<RankingStore> PostgresStore::Open(const std::string& uri, std::string* error) {
    pg_conn* connection = Connect(uri, error);
    if (connection == nullptr) return nullptr;
    PGresult* schema = PQexec(connection, kSchema);
    const bool ready = PQresultStatus(schema) == PGRES_COMMAND_OK;
    PQclear(schema);
    if (!ready) {
        if (error != nullptr) *error = Message(connection);
        PQfinish(connection);
        return nullptr;
    }
    std::unique_ptr<PostgresStore> store(new PostgresStore(uri));
    store->open_ = 1;
    store->idle_.push_back(connection);
    return store;
}

PostgresStore::~PostgresStore() {
    for (pg_conn* connection : idle_) PQfinish(connection);
}

pg_conn* PostgresStore::Acquire(std::string* error) {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty() || open_ < kMaxConnections; });
    if (!idle_.empty()) {
        pg_conn* connection = idle_.back();
        idle_.pop_back();
        return connection;
    }
    ++open_;
    lock.unlock();
    pg_conn* connection = Connect(uri_, error);
    if (connection == nullptr) {
        lock.lock();
        --open_;
        available_.notify_one();
    }
    return connection;
}

void PostgresStore::Release(pg_conn* connection) {
    if (connection == nullptr) return;
    {
        std::lock_guard lock(mutex_);
        if (PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE) {
            idle_.push_back(connection);
        } else {
            PQfinish(connection);
            --open_;
        }
    }
    available_.notify_one();
}

bool PostgresStore::Add(const Submission& submission) {
    Lease lease(*this);
    if (lease.get() == nullptr) return false;
    const std::string score = std::to_string(submission.score);
    const std::string received = std::to_string(static_cast<int64_t>(std::time(nullptr)));
    const char* values[] = {score.c_str(), submission.name.c_str(), submission.url.c_str(),
                            submission.comment.c_str(), received.c_str()};
    // Text goes as counted bytes, never spliced into the statement.
    const int lengths[] = {static_cast<int>(score.size()), static_cast<int>(submission.name.size()),
                           static_cast<int>(submission.url.size()), static_cast<int>(submission.comment.size()),
                           static_cast<int>(received.size())};
    const int formats[] = {0, 0, 0, 0, 0};
    Result insert{PQexecParams(lease.get(),
                               "INSERT INTO entries (score, name, url, comment, received)"
                               " VALUES ($1::integer, $2, $3, $4, $5::bigint)",
                               5, nullptr, values, lengths, formats, 0)};
    // The statement commits on its own: COMMAND_OK means the entry is durable.
    return insert.Status() == PGRES_COMMAND_OK;
}

std::vector<StoredEntry> PostgresStore::Best(size_t limit) {
    std::vector<StoredEntry> entries;
    Lease lease(*this);
    if (lease.get() == nullptr) return entries;
    const std::string count = std::to_string(limit);
    const char* values[] = {count.c_str()};
    Result select{PQexecParams(lease.get(),
                               "SELECT id, score, name, url, comment, received FROM entries"
                               " ORDER BY score DESC, id ASC LIMIT $1::bigint",
                               1, nullptr, values, nullptr, nullptr, 0)};
    if (select.Status() != PGRES_TUPLES_OK) return entries;
    const int rows = PQntuples(select.handle);
    for (int row = 0; row < rows; ++row) {
        StoredEntry entry;
        entry.id = Integer(select.handle, row, 0);
        entry.submission.score = static_cast<int32_t>(Integer(select.handle, row, 1));
        entry.submission.name = Text(select.handle, row, 2);
        entry.submission.url = Text(select.handle, row, 3);
        entry.submission.comment = Text(select.handle, row, 4);
        entry.received = Integer(select.handle, row, 5);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace rankingserver
