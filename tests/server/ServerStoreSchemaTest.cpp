#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <ctime>

#include "tests/server/StoreKinds.h"
#include "server/RankingStore.h"
#include "server/StoreSchema.h"

namespace {

using rankingserver::RankingStore;

class StoreSchema : public rankingtest::EveryStoreKind {
protected:
    bool IsSqlite() const { return !RankingStore::IsPostgresLocation(Location()); }

    // Runs `sql` on the store's database directly, as another program would; false on error.
    bool Exec(const std::string& sql) const {
        if (IsSqlite()) {
            sqlite3* db = nullptr;
            const bool ok = sqlite3_open(Location().c_str(), &db) == SQLITE_OK &&
                            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
            return ok;
        }
        PGconn* connection = PQconnectdb(Location().c_str());
        PGresult* result = PQexec(connection, sql.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        PQfinish(connection);
        return ok;
    }
    // The version the database records.
    std::string Version() const {
        if (IsSqlite()) {
            sqlite3* db = nullptr;
            sqlite3_open(Location().c_str(), &db);
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
            std::string version = sqlite3_step(statement) == SQLITE_ROW
                                      ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                                      : "";
            sqlite3_finalize(statement);
            sqlite3_close(db);
            return version;
        }
        PGconn* connection = PQconnectdb(Location().c_str());
        PGresult* result = PQexec(connection, "SELECT max(version) FROM schema_version");
        std::string version = PQresultStatus(result) == PGRES_TUPLES_OK ? PQgetvalue(result, 0, 0) : "";
        PQclear(result);
        PQfinish(connection);
        return version;
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, StoreSchema, ::testing::ValuesIn(rankingtest::kStoreKinds), rankingtest::StoreKindName);

// The table as the first servers made it, before versions were recorded.
const char* const kVersion1Sqlite =
    "CREATE TABLE entries (id INTEGER PRIMARY KEY AUTOINCREMENT, score INTEGER NOT NULL, name TEXT NOT NULL,"
    " url TEXT NOT NULL, comment TEXT NOT NULL, received INTEGER NOT NULL);"
    "CREATE INDEX entries_by_score ON entries (score DESC, id);"
    "INSERT INTO entries (score, name, url, comment, received) VALUES (300, 'old', 'http://o.example/', 'kept', 1700000000);";
const char* const kVersion1Postgres =
    "CREATE TABLE entries (id BIGSERIAL PRIMARY KEY, score INTEGER NOT NULL, name TEXT NOT NULL,"
    " url TEXT NOT NULL, comment TEXT NOT NULL, received BIGINT NOT NULL);"
    "CREATE INDEX entries_by_score ON entries (score DESC, id);"
    "INSERT INTO entries (score, name, url, comment, received) VALUES (300, 'old', 'http://o.example/', 'kept', 1700000000);";

TEST_P(StoreSchema, AVersion1DatabaseIsMigratedAndKeepsItsEntries) {
    ASSERT_TRUE(Exec(IsSqlite() ? kVersion1Sqlite : kVersion1Postgres));
    const std::string current = std::to_string(
        (IsSqlite() ? rankingserver::SqliteMigrations() : rankingserver::PostgresMigrations()).back().version);
    for (int open = 0; open < 2; ++open) {  // migrated, then opened as it is
        std::string error;
        auto store = RankingStore::Open(Location(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(Version(), current);
        ASSERT_TRUE(store->Add({open, "new" + std::to_string(open), "", ""}, &error)) << error;
        auto best = store->Best(10);
        ASSERT_EQ(best.size(), static_cast<size_t>(open + 2));
        EXPECT_EQ(best[0].submission.name, "old");
        EXPECT_EQ(best[0].submission.url, "http://o.example/");
        EXPECT_EQ(best[0].submission.comment, "kept");
        EXPECT_EQ(best[0].received, 1700000000);
    }
}

TEST_P(StoreSchema, ADatabaseNewerThanTheServerIsRefused) {
    ASSERT_TRUE(RankingStore::Open(Location(), nullptr));
    ASSERT_TRUE(Exec(IsSqlite() ? "PRAGMA user_version = 999" : "UPDATE schema_version SET version = 999"));
    std::string error;
    EXPECT_FALSE(RankingStore::Open(Location(), &error));
    EXPECT_NE(error.find("schema version 999"), std::string::npos) << error;
}

// Pruning keeps the best entries (by score, then arrival) and every recent one, and nothing else.
TEST_P(StoreSchema, PruningKeepsExactlyTheBestAndTheRecent) {
    std::string error;
    auto store = RankingStore::Open(Location(), &error);
    ASSERT_TRUE(store) << error;
    const int64_t now = std::time(nullptr);
    const int64_t old = now - 31 * 24 * 3600;
    const int64_t recent = now - 29 * 24 * 3600;
    // 10,100 old entries, scores 0..10,099 with the 50 lowest twice (the second copy arrives later);
    // then 30 recent ones, scoring lower than every old one.
    const std::string series = IsSqlite()
                                   ? "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 10099) "
                                   : "WITH n(i) AS (SELECT generate_series(0, 10099)) ";
    ASSERT_TRUE(Exec("INSERT INTO entries (score, name, url, comment, received) " + series +
                     "SELECT i, 'old', '', '', " + std::to_string(old) + " FROM n"));
    ASSERT_TRUE(Exec("INSERT INTO entries (score, name, url, comment, received) SELECT score, 'old twin', '', '', " +
                     std::to_string(old) + " FROM entries WHERE score < 50 ORDER BY score"));
    ASSERT_TRUE(Exec("INSERT INTO entries (score, name, url, comment, received) " + series +
                     "SELECT -1 - i, 'recent', '', '', " + std::to_string(recent) + " FROM n WHERE i < 30"));
    const auto before = store->Best(20000);
    ASSERT_EQ(before.size(), 10100u + 50u + 30u);

    rankingserver::Retention keep;  // the best 10,000 and the last 30 days
    EXPECT_EQ(store->Prune(keep, now, &error), 150) << error;
    const auto after = store->Best(20000);
    ASSERT_EQ(after.size(), 10030u);
    // The first 10,000 of the ranking as it was are all there, in order, and then the recent ones.
    for (size_t i = 0; i < 10000; ++i) ASSERT_EQ(after[i].id, before[i].id) << i;
    for (size_t i = 10000; i < after.size(); ++i) EXPECT_EQ(after[i].submission.name, "recent") << i;
    EXPECT_EQ(after[9999].submission.score, 100);
    EXPECT_EQ(store->Prune(keep, now, &error), 0);
}

}  // namespace
