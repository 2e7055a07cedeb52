#include <gtest/gtest.h>

#include <fstream>

#include "tests/ranking/TestSupport.h"
#include "tests/server/StoreKinds.h"
#include "server/RankingPage.h"
#include "server/RankingStore.h"

namespace {

using rankingserver::RankingStore;
using rankingserver::Submission;

// The same cases run against each kind of store.
class EveryStore : public rankingtest::EveryStoreKind {};

INSTANTIATE_TEST_SUITE_P(Kinds, EveryStore, ::testing::ValuesIn(rankingtest::kStoreKinds), rankingtest::StoreKindName);

TEST_P(EveryStore, HostileTextIsStoredAsDataAndComesBackUnchanged) {
    std::string error;
    const std::string& path = Location();
    auto store = RankingStore::Open(path, &error);
    ASSERT_TRUE(store) << error;
    const Submission hostile[] = {
        {5, "'); DROP TABLE entries;--", "x' OR '1'='1", "\" ; DELETE FROM entries"},
        {7, "Robert'); --", "", "%s %n ?1 :name @x $y"},
        {-3, "名前\"<b>", "http://a/'", "a\\b"},
    };
    for (const Submission& s : hostile) ASSERT_TRUE(store->Add(s));
    store.reset();

    store = RankingStore::Open(path, &error);  // the table survived and reopens
    ASSERT_TRUE(store) << error;
    auto best = store->Best(10);
    ASSERT_EQ(best.size(), 3u);
    const Submission* order[] = {&hostile[1], &hostile[0], &hostile[2]};  // highest score first
    for (size_t i = 0; i < best.size(); ++i) {
        EXPECT_EQ(best[i].submission.score, order[i]->score);
        EXPECT_EQ(best[i].submission.name, order[i]->name);
        EXPECT_EQ(best[i].submission.url, order[i]->url);
        EXPECT_EQ(best[i].submission.comment, order[i]->comment);
    }
    EXPECT_EQ(store->Best(1).size(), 1u);
}

TEST_P(EveryStore, EqualScoresKeepTheirArrivalOrderAndLimitsAreKept) {
    auto store = RankingStore::Open(Location(), nullptr);
    ASSERT_TRUE(store);
    for (const char* name : {"first", "second", "third"}) ASSERT_TRUE(store->Add({100, name, "", ""}));
    ASSERT_TRUE(store->Add({101, "top", "", ""}));
    auto best = store->Best(10);
    ASSERT_EQ(best.size(), 4u);
    EXPECT_EQ(best[0].submission.name, "top");
    EXPECT_EQ(best[1].submission.name, "first");
    EXPECT_EQ(best[3].submission.name, "third");
    // The longest values the form lets through, and both ends of the score range.
    const Submission longest{-2147483647 - 1, std::string(19, 'n'), std::string(39, 'u'), std::string(79, 'c')};
    ASSERT_TRUE(store->Add(longest));
    ASSERT_TRUE(store->Add({2147483647, "max", "", ""}));
    best = store->Best(100);
    ASSERT_EQ(best.size(), 6u);
    EXPECT_EQ(best.front().submission.score, 2147483647);
    EXPECT_EQ(best.back().submission.score, longest.score);
    EXPECT_EQ(best.back().submission.comment, longest.comment);
    EXPECT_GT(best.back().received, 1600000000);
    EXPECT_EQ(store->Best(2).size(), 2u);
}

TEST_P(EveryStore, TwoStoresOnOneLocationSeeEachOthersEntries) {
    auto first = RankingStore::Open(Location(), nullptr);
    auto second = RankingStore::Open(Location(), nullptr);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->Add({10, "from-first", "", ""}));
    ASSERT_TRUE(second->Add({10, "from-second", "", ""}));
    for (auto* store : {first.get(), second.get()}) {
        auto best = store->Best(10);
        ASSERT_EQ(best.size(), 2u);
        EXPECT_EQ(best[0].submission.name, "from-first");
        EXPECT_EQ(best[1].submission.name, "from-second");
    }
}

TEST(RankingStore, UnreachablePostgresIsRefusedWithAReason) {
    for (const char* uri : {"postgresql://nobody@/ranking?host=/nonexistent-socket-dir",
                            "postgres://nobody@127.0.0.1:1/ranking?connect_timeout=2"}) {
        std::string error;
        EXPECT_FALSE(RankingStore::Open(uri, &error)) << uri;
        EXPECT_FALSE(error.empty()) << uri;
    }
    EXPECT_TRUE(RankingStore::IsPostgresLocation("postgresql://h/db"));
    EXPECT_FALSE(RankingStore::IsPostgresLocation("postgresql.sqlite3"));
    EXPECT_EQ(rankingserver::PrintableLocation("postgresql://user:secret@db.example/ranking"),
              "postgresql://user@db.example/ranking");
    EXPECT_EQ(rankingserver::PrintableLocation("postgresql://db.example/r?x=a@b"), "postgresql://db.example/r?x=a@b");
}

TEST(RankingStore, UnusableFilesAreRefusedWithAReason) {
    rankingtest::TempDir dir;
    std::ofstream(dir.path() / "garbage") << std::string(4096, 'x');
    for (auto path : {dir.path() / "garbage", dir.path(), dir.path() / "missing" / "r.sqlite3"}) {
        std::string error;
        EXPECT_FALSE(RankingStore::Open(path.string(), &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

TEST(RankingPage, EscapesEveryValueAndLinksOnlyWebAddresses) {
    std::vector<rankingserver::StoredEntry> entries(5);
    entries[0].submission = {9, "<script>alert(1)</script>", "javascript:alert(1)", "\"'><img src=x onerror=y>"};
    entries[1].submission = {8, "a&b", "http://ok.example/?a=1&b=\"2\"", ""};
    entries[2].submission = {7, "c", "HTTPS://Up.example/", ""};
    entries[3].submission = {6, "d", "http://", ""};
    entries[4].submission = {5, "e", "data:text/html,<b>", ""};
    std::string page = rankingserver::RenderRankingPage(entries);

    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;&#39;&gt;&lt;img src=x onerror=y&gt;"), std::string::npos);
    EXPECT_NE(page.find("<td>a&amp;b</td>"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"http://ok.example/?a=1&amp;b=&quot;2&quot;\""), std::string::npos);
    EXPECT_NE(page.find("<a href=\"HTTPS://Up.example/\""), std::string::npos);
    EXPECT_EQ(page.find("href=\"javascript"), std::string::npos);
    EXPECT_EQ(page.find("href=\"data"), std::string::npos);
    EXPECT_NE(page.find("<td>javascript:alert(1)</td>"), std::string::npos);  // shown, not linked
    EXPECT_EQ(page.find("href=\"http://\""), std::string::npos);
    // Highest first, as given, with ranks.
    EXPECT_LT(page.find("<td>1</td><td>&lt;script"), page.find("<td>2</td><td>a&amp;b"));
}

}  // namespace
