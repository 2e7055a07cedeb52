/*
 * Runs replay verification inside the test process, from an upload over HTTP to the outcome in the
 * store, the page and the feed. In the main fixture the server queues an uploaded record and wakes
 * a worker, which takes the job from the store, has the verifier replay it and stores the outcome;
 * the tests wait for that outcome because the upload is answered before it exists. Further tests
 * put the upload limit and a failing store before a server of their own, and drive the store's job
 * queue directly with chosen times and two handles on one store.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "tests/ranking/TestSupport.h"
#include "tests/server/GatedStore.h"
#include "tests/server/JsonReader.h"
#include "tests/server/ReplayFixture.h"
#include "tests/server/StoreKinds.h"
#include "server/RankingPage.h"
#include "server/RankingServer.h"
#include "server/ReplayRecord.h"
#include "server/ReplayVerifier.h"
#include "server/StoreErrorLog.h"
#include "server/VerifyWorkers.h"

namespace {

using rankingserver::RankingStore;
using rankingtest::HttpReply;
using rankingtest::PostScore;
using rankingtest::StandInRecord;
using rankingtest::UploadRecord;

// A server on a store of each kind, verifying with the stand-in simulator of rules version 1.
class Replays : public rankingtest::EveryStoreKind {
protected:
    // The order matters: the workers need a started verifier, and the wake callback is set before
    // the server accepts its first request, so that no queued record goes unannounced.
    void SetUp() override {
        EveryStoreKind::SetUp();
        if (IsSkipped()) return;  // GTEST_SKIP in the base
        std::string error;
        store_ = RankingStore::Open(Location(), &error);
        ASSERT_TRUE(store_) << error;
        server_ = std::make_unique<rankingserver::RankingServer>(*store_, rankingtest::UnlimitedPosts());
        verifier_ = Verifier(rankingtest::StandInSimulator());
        workers_ = std::make_unique<rankingserver::VerifyWorkers>(*store_, *verifier_, log_, 1);
        server_->OnRecordQueued([this] { workers_->Wake(); });
        ASSERT_TRUE(server_->Start("127.0.0.1", 0, &error)) << error;
        port_ = server_->port();
    }
    // The server stops first, because its callback calls into workers_. The null checks are needed
    // since TearDown also runs after a skip or a failed assertion in SetUp, when either may not
    // have been made.
    void TearDown() override {
        if (server_) server_->Stop();
        if (workers_) workers_->Stop();
    }

    // Uses EXPECT rather than ASSERT because a fatal assertion cannot leave a function that
    // returns a value. A verifier that failed to start is therefore still returned, with the
    // failure recorded.
    static std::unique_ptr<rankingserver::ReplayVerifier> Verifier(const std::filesystem::path& simulator) {
        auto verifier = std::make_unique<rankingserver::ReplayVerifier>(
            simulator.string(), "", rankingserver::SandboxLimits{}, rankingserver::ProbeIsolation());
        std::string error;
        EXPECT_TRUE(verifier->Start(&error)) << error;
        return verifier;
    }

    // Posts `score` and uploads `record` for it; the entry's id.
    int64_t PostWithRecord(int32_t score, const std::string& record, const std::string& name = "player") {
        // The 202 only says that the record was taken. The outcome comes later from a worker, so
        // callers wait for the replay state before they check it.
        const int64_t id = PostScore(port_, score, name);
        EXPECT_GT(id, 0);
        const HttpReply reply = UploadRecord(port_, id, record);
        EXPECT_EQ(reply.status, 202) << reply.body;
        return id;
    }

    // Members are destroyed from the last to the first, so the workers go before the log, the
    // verifier and the store they refer to. Keep workers_ below those three.
    std::unique_ptr<RankingStore> store_;
    std::unique_ptr<rankingserver::RankingServer> server_;
    std::unique_ptr<rankingserver::ReplayVerifier> verifier_;
    rankingserver::StoreErrorLog log_;
    std::unique_ptr<rankingserver::VerifyWorkers> workers_;
    int port_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Kinds, Replays, ::testing::ValuesIn(rankingtest::kStoreKinds), rankingtest::StoreKindName);

// An honest run is verified; a score, keys or frame count that do not match the replay are a
// mismatch; a record the simulator cannot read is unreadable. Each outcome is stored once.
TEST_P(Replays, RunsAreReplayedAndJudged) {
    struct Case {
        const char* what;
        int32_t score;
        std::string record;
        const char* outcome;
    };
    // The arguments 30, 59 and 60 go with a score of 300; the cases below change one thing at a
    // time against this pair.
    const std::string honest = StandInRecord(30, 59, 60);
    std::string keysEdited = honest;
    // The replaced text is exactly ten characters long. The span 0-29 holds space for 30 frames
    // and 0-31 for 32, so the keys no longer go with the posted 300.
    keysEdited.replace(keysEdited.find("0-29:space"), 10, "0-31:space");
    // The record without a rules line is still expected to be verified by the version 1 worker.
    // The damaged one has its seed, rules and frames lines and so passes the upload with 202; its
    // bad key line is found only in the replay.
    const Case cases[] = {
        {"honest", 300, honest, rankingserver::kReplayVerified},
        {"score edited", 310, honest, rankingserver::kReplayMismatch},
        {"keys edited", 300, keysEdited, rankingserver::kReplayMismatch},
        {"frames cut", 300, StandInRecord(30, 59, 50), rankingserver::kReplayMismatch},
        {"frames added", 300, StandInRecord(30, 59, 70), rankingserver::kReplayMismatch},
        {"without a rules line", 300, StandInRecord(30, 59, 60, std::nullopt), rankingserver::kReplayVerified},
        {"damaged", 300, "seed:1\nrules:1\n0-29:space\nno key span\nframes:60\n", rankingserver::kReplayUnreadable},
    };
    for (const Case& c : cases) {
        const int64_t id = PostWithRecord(c.score, c.record);
        EXPECT_EQ(rankingtest::WaitForReplayState(*store_, id), c.outcome) << c.what;
        // Read straight from the database, since a record checked twice would show the same state
        // as one checked once.
        EXPECT_EQ(
            rankingtest::QueryStore(Location(), "SELECT checks FROM replays WHERE entry_id = " + std::to_string(id)),
            "1")
            << c.what;
    }
    // Every case has been waited for, so a job still here would be one that outlived its outcome.
    EXPECT_EQ(rankingtest::QueryStore(Location(), "SELECT count(*) FROM replay_jobs"), "0");
}

// Each refusal the upload has, and a record downloaded as it was sent.
TEST_P(Replays, UploadsAreCheckedAndRecordsServed) {
    const std::string record = StandInRecord(10, 19, 20);
    // One entry serves most of the cases below, so their order counts.
    const int64_t id = PostScore(port_, 100);
    ASSERT_GT(id, 0);
    struct Case {
        std::string path;
        std::string body;
        int status;
    };
    // The refused uploads come first and must leave the entry without a record, or the 202 would
    // not follow. The same upload repeated then finds a record in place and gets 409. Paths whose
    // id is no number or is negative are answered like an unknown entry, with 404.
    const Case cases[] = {
        {"/replays/" + std::to_string(id), std::string(rankingserver::kMaxRecordBytes + 1, 'x'), 413},
        {"/replays/" + std::to_string(id + 1000), record, 404},
        {"/replays/abc", record, 404},
        {"/replays/-1", record, 404},
        {"/replays/" + std::to_string(id), "just some text\n", 400},
        {"/replays/" + std::to_string(id), "seed:1\nframes:10\nframes:11\n", 400},
        {"/replays/" + std::to_string(id), record, 202},
        {"/replays/" + std::to_string(id), record, 409},
    };
    for (const Case& c : cases) {
        const HttpReply reply = UploadRecord(port_, c.path, c.body);
        EXPECT_EQ(reply.status, c.status) << c.path << ": " << reply.body;
    }
    // A record of exactly 64 KiB is taken (another entry's).
    std::string large = record;
    // Pads with one line of blanks before the frames line. With a record of 60 bytes it would add
    // 65536 - 60 - 1 = 65475 spaces and one newline, which makes 65536 in all. The size is
    // asserted next, so that an error in this sum is not taken for a server fault.
    large.insert(large.find("frames:"), std::string(rankingserver::kMaxRecordBytes - record.size() - 1, ' ') + "\n");
    ASSERT_EQ(large.size(), rankingserver::kMaxRecordBytes);
    // Needs a fresh entry, since the first one has its record and would answer 409.
    EXPECT_EQ(UploadRecord(port_, PostScore(port_, 100), large).status, 202);

    const HttpReply download = rankingtest::Get(port_, "/replays/" + std::to_string(id));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, record);
    // As an attachment, the player's text is saved by a browser instead of being shown as a page
    // of this site.
    EXPECT_NE(download.Header("Content-Disposition").find("attachment"), std::string::npos);
    // An entry that exists but has no record is 404 as well.
    EXPECT_EQ(rankingtest::Get(port_, "/replays/" + std::to_string(PostScore(port_, 5))).status, 404);

    // Ten minutes after its entry, a record is too late.
    const int64_t late = PostScore(port_, 7);
    // Asks the store directly, with a time in the future in place of a real wait. The entry is no
    // younger than this call's clock, so it is at least two seconds past the window.
    EXPECT_EQ(store_->AttachRecord(late, record, 1, std::time(nullptr) + rankingserver::kRecordWindowSeconds + 2,
                                   rankingserver::kRecordWindowSeconds, nullptr),
              rankingserver::AttachResult::TooLate);
    // The late attempt must leave nothing behind: the same entry still takes a record when the
    // time given is within the window.
    EXPECT_EQ(store_->AttachRecord(late, record, 1, std::time(nullptr), rankingserver::kRecordWindowSeconds, nullptr),
              rankingserver::AttachResult::Attached);
}

// The page marks the verified entry and links every record; the verified list and the feed
// hold the same; every stored text stays escaped in both.
TEST_P(Replays, PageAndFeedShowTheOutcome) {
    // Holds the characters special to HTML and, with the quote and backslash, those special to
    // JSON, so one name tests both kinds of escaping.
    const std::string name = "<b>\"q\"&'\\";
    const int64_t verified = PostWithRecord(300, StandInRecord(30, 59, 60), name);
    const int64_t mismatch = PostWithRecord(900, StandInRecord(30, 59, 60));
    const int64_t plain = PostScore(port_, 50);
    // The page and the feed are read only after both outcomes are stored; before that the rows
    // could still show as queued.
    ASSERT_EQ(rankingtest::WaitForReplayState(*store_, verified), rankingserver::kReplayVerified);
    ASSERT_EQ(rankingtest::WaitForReplayState(*store_, mismatch), rankingserver::kReplayMismatch);

    const HttpReply page = rankingtest::Get(port_, rankingserver::kRankingPath);
    ASSERT_EQ(page.status, 200);
    // Starts at the escaped name, so the row is found only if the escaping is right; a missing
    // name makes substr throw.
    const std::string verifiedRow = page.body.substr(page.body.find("&lt;b&gt;&quot;q&quot;&amp;&#39;\\"));
    EXPECT_EQ(page.body.find(name), std::string::npos);
    EXPECT_LT(verifiedRow.find("verified</span>"), verifiedRow.find("</tr>"));
    EXPECT_LT(verifiedRow.find("href=\"/replays/" + std::to_string(verified) + "\""), verifiedRow.find("</tr>"));
    EXPECT_EQ(std::count(page.body.begin(), page.body.end(), '\n') > 0, true);
    EXPECT_NE(page.body.find("href=\"/replays/" + std::to_string(mismatch) + "\""), std::string::npos);
    EXPECT_EQ(page.body.find("/replays/" + std::to_string(plain)), std::string::npos);
    // Counts the marks on the whole page. One is the verified run's, so neither the mismatch nor
    // the entry without a record can carry one.
    size_t marks = 0;
    for (size_t at = page.body.find("verified</span>"); at != std::string::npos;
         at = page.body.find("verified</span>", at + 1))
        ++marks;
    EXPECT_EQ(marks, 1u);

    const HttpReply only = rankingtest::Get(port_, std::string(rankingserver::kRankingPath) + "?verified=1");
    ASSERT_EQ(only.status, 200);
    EXPECT_NE(only.body.find("/replays/" + std::to_string(verified)), std::string::npos);
    // The mismatch has the highest score, so only the filter can keep it out of this list.
    EXPECT_EQ(only.body.find("/replays/" + std::to_string(mismatch)), std::string::npos);

    for (const bool verifiedOnly : {false, true}) {
        const HttpReply feed =
            rankingtest::Get(port_, std::string(rankingserver::kFeedPath) + (verifiedOnly ? "?verified=1" : ""));
        ASSERT_EQ(feed.status, 200);
        EXPECT_EQ(feed.Header("Content-Type"), "application/json");
        // The name contains this character, so the feed has to write it as an escape. The parsed
        // name is compared with the original below, which shows that the escape loses nothing.
        EXPECT_EQ(feed.body.find('<'), std::string::npos);
        const auto json = rankingtest::JsonReader::Parse(feed.body);
        ASSERT_TRUE(json) << feed.body;
        const auto& entries = (*json)["entries"].items;
        // The filtered feed holds the one verified run, the full feed all three entries.
        ASSERT_EQ(entries.size(), verifiedOnly ? 1u : 3u) << feed.body;
        EXPECT_EQ((*json)["verifiedOnly"].boolean, verifiedOnly);
        // Best first: the mismatch (900), the verified run (300), the plain entry (50).
        const auto& run = entries[verifiedOnly ? 0 : 1];
        EXPECT_EQ(run["name"].text, name);
        EXPECT_EQ(run["score"].number, 300);
        EXPECT_EQ(run["id"].number, static_cast<double>(verified));
        EXPECT_TRUE(run["verified"].boolean);
        EXPECT_EQ(run["replay"].text, "verified");
        EXPECT_EQ(run["record"].text, "/replays/" + std::to_string(verified));
        // The rank is counted within the list served: 300 comes second after 900 in the full feed,
        // and first once the mismatch is filtered out.
        EXPECT_EQ(run["rank"].number, verifiedOnly ? 1 : 2);
        // The checks after this index the entries before and after the run, which the filtered
        // feed does not have.
        if (verifiedOnly) continue;
        EXPECT_EQ(entries[0]["replay"].text, "mismatch");
        EXPECT_FALSE(entries[0]["verified"].boolean);
        // Without a record the link is null, and the replay state is an empty text.
        EXPECT_EQ(entries[2]["record"].kind, rankingtest::JsonValue::Null);
        EXPECT_EQ(entries[2]["replay"].text, "");
    }
}

// A record of another rules version waits for a worker of that version; this one's worker
// never takes it.
TEST_P(Replays, ARecordOfOtherRulesWaitsForItsWorker) {
    const int64_t other = PostWithRecord(300, StandInRecord(30, 59, 60, 2));
    // Queued after the version 2 record. Its verification shows that a job the worker cannot take
    // does not hold up those behind it.
    const int64_t mine = PostWithRecord(200, StandInRecord(20, 39, 40));
    ASSERT_EQ(rankingtest::WaitForReplayState(*store_, mine), rankingserver::kReplayVerified);
    // Gives the worker one more idle period in which it could wrongly take the other job.
    std::this_thread::sleep_for(rankingserver::VerifyWorkers::kIdleWait);
    // With no time to wait, this reads the state as it is now.
    EXPECT_EQ(rankingtest::WaitForReplayState(*store_, other, "", std::chrono::seconds(0)),
              rankingserver::kReplayQueued);

    rankingtest::TempDir dir;
    // The same program under another file name reports rules version 2, which the assertion on
    // rules() confirms before the workers rely on it.
    const auto version2 = dir.path() / "stand-in-sim-2";
    std::filesystem::copy_file(rankingtest::StandInSimulator(), version2);
    auto verifier2 = Verifier(version2);
    ASSERT_EQ(verifier2->rules(), 2);
    // The server's callback wakes only the fixture's workers, so these have to find the waiting
    // job by themselves. Declared after verifier2, they are also destroyed before it.
    rankingserver::VerifyWorkers workers2(*store_, *verifier2, log_, 1);
    EXPECT_EQ(rankingtest::WaitForReplayState(*store_, other), rankingserver::kReplayVerified);
}

}  // namespace

namespace {

// Uploads have a per-address limit of their own, as posts do, and a store that cannot keep the
// record is 503 with Retry-After, as for posts.
TEST(ReplayUploadLimits, UploadsAreLimitedPerAddressAndAFailedStoreIs503) {
    rankingtest::TempDir dir;
    std::string error;
    auto store = RankingStore::Open((dir.path() / "ranking.sqlite3").string(), &error);
    ASSERT_TRUE(store) << error;
    rankingserver::ServerLimits limits;
    // One place per minute, so that a second request within the test is refused without any
    // timing.
    limits.posts.burst = 1;
    limits.posts.interval = std::chrono::seconds(60);
    rankingserver::RankingServer server(*store, limits);
    ASSERT_TRUE(server.Start("127.0.0.1", 0, &error)) << error;
    const int64_t id = PostScore(server.port(), 100);
    ASSERT_GT(id, 0);
    // The score's post took the posts' one place; the record has its own.
    EXPECT_EQ(UploadRecord(server.port(), id, StandInRecord(10, 19, 20)).status, 202);
    // The entry already has its record, so without the limit this would be 409. The 429 shows that
    // the limit comes before the store is asked.
    const HttpReply limited = UploadRecord(server.port(), id, StandInRecord(10, 19, 20));
    EXPECT_EQ(limited.status, 429);
    EXPECT_FALSE(limited.Header("Retry-After").empty());

    rankingtest::GatedStore broken;
    broken.FailWith("disk full");
    // Unlimited posts rule out the limit as the cause of the refusal.
    rankingserver::RankingServer failing(broken, rankingtest::UnlimitedPosts());
    ASSERT_TRUE(failing.Start("127.0.0.1", 0, &error)) << error;
    const HttpReply unstored = UploadRecord(failing.port(), 1, StandInRecord(10, 19, 20));
    EXPECT_EQ(unstored.status, 503);
    EXPECT_FALSE(unstored.Header("Retry-After").empty());
}

}  // namespace

namespace {

// Uses neither server nor workers, so that nothing but the test takes jobs, at the times it passes
// in.
class ReplayQueue : public rankingtest::EveryStoreKind {};

INSTANTIATE_TEST_SUITE_P(Kinds, ReplayQueue, ::testing::ValuesIn(rankingtest::kStoreKinds), rankingtest::StoreKindName);

// A job being verified is nobody else's, not even another server's on the same store; one left
// for later comes back after its pause; an outcome is stored once and the job is gone.
TEST_P(ReplayQueue, AJobIsTakenByOneWorkerAtATime) {
    std::string error;
    // Two handles opened on one location act as two servers sharing a store.
    auto mine = RankingStore::Open(Location(), &error);
    auto other = RankingStore::Open(Location(), &error);
    ASSERT_TRUE(mine && other) << error;
    int64_t id = 0;
    ASSERT_TRUE(mine->Add({300, "p", "", ""}, &id, &error)) << error;
    const auto now = static_cast<int64_t>(std::time(nullptr));
    const std::string record = StandInRecord(30, 59, 60);
    ASSERT_EQ(mine->AttachRecord(id, record, 1, now, 600, &error), rankingserver::AttachResult::Attached) << error;
    EXPECT_EQ(mine->AttachRecord(id, record, 1, now, 600, &error), rankingserver::AttachResult::HasRecord);
    EXPECT_EQ(mine->AttachRecord(id + 1, record, 1, now, 600, &error), rankingserver::AttachResult::UnknownEntry);
    // Passed wherever no job may be handed out; being called at all fails the test.
    auto never = [](const rankingserver::ReplayJob&) {
        ADD_FAILURE() << "a job was handed out twice";
        return rankingserver::VerifyOutcome::Verified;
    };
    // Another rules version's worker gets nothing.
    EXPECT_EQ(mine->VerifyNext(2, now, never, &error), 0) << error;

    // Starts at -1, so that 0 can only come from the inner call having run.
    int inner = -1;
    rankingserver::ReplayJob seen;
    // The second store asks while the first is still inside its callback, the moment at which the
    // job is held. It must get 0 at once. Leaving the job for later still counts as a job handled,
    // hence the 1.
    EXPECT_EQ(mine->VerifyNext(
                  1, now,
                  [&](const rankingserver::ReplayJob& job) {
                      seen = job;
                      inner = other->VerifyNext(1, now, never, &error);
                      return rankingserver::VerifyOutcome::Later;
                  },
                  &error),
              1)
        << error;
    EXPECT_EQ(inner, 0) << error;
    EXPECT_EQ(seen.entryId, id);
    EXPECT_EQ(seen.score, 300);
    EXPECT_EQ(seen.record, record);
    // Left for later: not now, but after the pause.
    EXPECT_EQ(other->VerifyNext(1, now + 1, never, &error), 0) << error;
    // Time is passed in, so the pause needs no real wait: one second on, the job is still held
    // back, and 61 seconds on it is given out, here to the other store.
    EXPECT_EQ(other->VerifyNext(
                  1, std::time(nullptr) + 61,
                  [](const rankingserver::ReplayJob&) { return rankingserver::VerifyOutcome::Mismatch; }, &error),
              1)
        << error;
    // An hour ahead any pause would be over, so 0 means that the job is gone and not just waiting.
    EXPECT_EQ(mine->VerifyNext(1, std::time(nullptr) + 3600, never, &error), 0) << error;
    EXPECT_EQ(rankingtest::WaitForReplayState(*mine, id, "", std::chrono::seconds(0)), rankingserver::kReplayMismatch);
    std::string stored;
    // ReadRecord gives 1 for a record found and 0 for an entry that has none. The record itself
    // outlives its job.
    EXPECT_EQ(mine->ReadRecord(id, &stored, &error), 1);
    EXPECT_EQ(stored, record);
    EXPECT_EQ(mine->ReadRecord(id + 1, &stored, &error), 0);

    // Pruned with its entry.
    EXPECT_EQ(mine->Prune({0, 0}, std::time(nullptr) + 10, &error), 1) << error;
    EXPECT_EQ(rankingtest::QueryStore(Location(), "SELECT count(*) FROM replays"), "0");
}

}  // namespace
