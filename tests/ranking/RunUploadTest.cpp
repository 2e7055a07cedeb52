// The best run sent along with a score: the entry id read from the score post's answer, and the
// run's own POST to /replays/<id> and what its refusals say.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ranking/RankingClient.h"
#include "ranking/RankingTexts.h"

namespace {

using rankingtest::ScriptedServer;
using std::chrono::milliseconds;

// The script path stays at its default; SubmitRun posts to /replays/ and the entry's id instead.
RankingEndpoint Local(uint16_t port) {
    RankingEndpoint endpoint;
    endpoint.rankingHost = "localhost";
    endpoint.port = port;
    return endpoint;
}

// Only the wait for an answer is set here; connecting and sending keep their default limits.
SubmitLimits QuickUpload() {
    SubmitLimits limits;
    limits.answer = milliseconds(1500);
    return limits;
}

TEST(RunUpload, TheEntryIdIsReadFromTheAnswersBodyOnly) {
    struct Case {
        const char* rest;  // what follows the status line
        std::optional<int64_t> id;
    };
    // Each text starts right after the status line, so a leading blank line means that there are
    // no headers. The id has to be a plain number filling its line: 12x is not read as 12, and the
    // 20-digit value is beyond the int64_t limit of about 9.2 * 10^18. The last line feed may be
    // missing.
    const Case cases[] = {
        {"Content-Type: text/plain\r\n\r\nOK\nid:42\n", 42},
        {"\nOK\nid:7", 7},
        {"\r\nOK\r\nid:9\r\n", 9},
        {"Content-Type: text/plain\r\n\r\nOK\n", std::nullopt},  // an old server
        {"id:5\r\n\r\nOK\n", std::nullopt},                      // a header is not the body
        {"Content-Type: text/plain\r\n", std::nullopt},          // no body at all
        {"\nOK\nid:\n", std::nullopt},
        {"\nOK\nid:-3\n", std::nullopt},
        {"\nOK\nid:12x\n", std::nullopt},
        {"\nOK\nid:99999999999999999999\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(EntryIdOfAnswer(c.rest), c.id) << c.rest;
}

TEST(RunUpload, AScoreTakenWithAnIdGivesTheIdAndAnOldServersAnswerStillCountsAsSent) {
    ScriptedServer withId("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nOK\nid:314\n");
    ASSERT_TRUE(withId.ok());
    SubmitResult result = SubmitScore({10, "n", "", ""}, Local(withId.port()), QuickUpload());
    EXPECT_TRUE(result.sent) << result.failure;
    EXPECT_EQ(result.entryId, 314);

    // Without an id there is no entry to post a run to, but the score itself was taken. The result
    // is the variable used above, so the 314 must be gone from it.
    ScriptedServer old("HTTP/1.0 200 OK\n\nOK\n");
    ASSERT_TRUE(old.ok());
    result = SubmitScore({10, "n", "", ""}, Local(old.port()), QuickUpload());
    EXPECT_TRUE(result.sent) << result.failure;
    EXPECT_EQ(result.entryId, std::nullopt);
}

TEST(RunUpload, TheRunIsPostedAsTextToItsEntryAndEveryRefusalSaysWhy) {
    // Four lines of 7, 8, 9 and 10 bytes, so the request has to announce a length of 34. Unlike
    // the score post, the length covers the final line feed too.
    const std::string run = "seed:5\nrules:1\n0-9:left\nframes:10\n";
    ScriptedServer accepting("HTTP/1.0 202 Accepted\r\n\r\n");
    ASSERT_TRUE(accepting.ok());
    const SubmitResult taken = SubmitRun(314, run, Local(accepting.port()), QuickUpload());
    EXPECT_TRUE(taken.sent) << taken.failure;
    // This request ends its header lines in CR LF and carries a Host line without the port, both
    // unlike the score post.
    EXPECT_EQ(accepting.Received(),
              "POST /replays/314 HTTP/1.0\r\nHost: localhost\r\nContent-Type: text/plain\r\n"
              "Content-Length: " +
                  std::to_string(run.size()) + "\r\n\r\n" + run);

    struct Case {
        const char* answer;
        std::string failure;
    };
    // Codes with a known cause get their own sentence. 429 and 503 share one that quotes the code,
    // and 500 shows the general wording for the rest.
    const Case cases[] = {
        {"HTTP/1.0 404 Not Found\r\n\r\n", "the server does not know this score's entry"},
        {"HTTP/1.0 409 Conflict\r\n\r\n", "the entry already has its run"},
        {"HTTP/1.0 410 Gone\r\n\r\n", "it is more than 10 minutes since the score was sent"},
        {"HTTP/1.0 413 Too Large\r\n\r\n", "the run is larger than the server takes (64 KiB)"},
        {"HTTP/1.0 400 Bad Request\r\n\r\n", "the server did not take it for a recorded run"},
        {"HTTP/1.0 429 Too Many Requests\r\n\r\n", "the server is busy (it answered 429)"},
        {"HTTP/1.0 503 Service Unavailable\r\n\r\n", "the server is busy (it answered 503)"},
        {"HTTP/1.0 500 Oops\r\n\r\n", "the server answered 500"},
        {"garbage\r\n", "the server's answer was not understood"},
    };
    for (const Case& c : cases) {
        // Each case has its own server, since the answer is fixed when the server is made.
        ScriptedServer server(c.answer);
        ASSERT_TRUE(server.ok());
        const SubmitResult result = SubmitRun(1, run, Local(server.port()), QuickUpload());
        EXPECT_FALSE(result.sent) << c.answer;
        EXPECT_EQ(result.failure, c.failure) << c.answer;
    }

    // A run over the limit is not sent at all.
    ScriptedServer untouched("HTTP/1.0 202 Accepted\r\n\r\n");
    ASSERT_TRUE(untouched.ok());
    // 64 * 1024 + 1 = 65537 bytes is the smallest size over the limit. The client refuses it with
    // the same words that a 413 answer gets, so the player reads one message whichever side finds
    // the run too large.
    const SubmitResult tooLarge =
        SubmitRun(1, std::string(64 * 1024 + 1, '\n'), Local(untouched.port()), QuickUpload());
    EXPECT_FALSE(tooLarge.sent);
    EXPECT_EQ(tooLarge.failure, "the run is larger than the server takes (64 KiB)");
    EXPECT_FALSE(untouched.HasPendingConnection(milliseconds(100)));
}

}  // namespace
