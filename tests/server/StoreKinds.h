#pragma once

// The two kinds of ranking store, for tests that run against each: an SQLite file in a
// temporary folder, and a fresh database on a throw-away PostgreSQL cluster (skipped when the
// PostgreSQL server is not installed).

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "tests/ranking/TestSupport.h"
#include "tests/server/PostgresCluster.h"

namespace rankingtest {

inline const char* const kStoreKinds[] = {"sqlite", "postgresql"};

// The cluster this test program shares, started on first use.
inline PostgresCluster& SharedCluster() {
    static PostgresCluster cluster;
    return cluster;
}

// A location for a new, empty store of `kind`; `skip` says why there is none.
class FreshStoreLocation {
public:
    explicit FreshStoreLocation(const std::string& kind) {
        if (kind == "sqlite") {
            location = (dir_.path() / "ranking.sqlite3").string();
            return;
        }
        PostgresCluster& cluster = SharedCluster();
        if (!cluster.running()) {
            skip = cluster.why();
            return;
        }
        static std::atomic<int> next{0};
        const std::string name = "ranking" + std::to_string(getpid()) + "_" + std::to_string(next++);
        if (!cluster.CreateDatabase(name)) {
            skip = "the test cluster cannot create a database";
            return;
        }
        location = cluster.Uri(name);
    }
    std::string location;
    std::string skip;

private:
    TempDir dir_;
};

// A test run against each kind of store (instantiate it with kStoreKinds and StoreKindName);
// skipped where that kind has no store here.
class EveryStoreKind : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!where_.skip.empty()) GTEST_SKIP() << where_.skip;
    }
    const std::string& Location() const { return where_.location; }

private:
    FreshStoreLocation where_{GetParam()};
};

// The test's store kind as its name.
inline std::string StoreKindName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace rankingtest
