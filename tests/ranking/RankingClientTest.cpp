/*
 * Sends scores over real loopback connections and checks the bytes of the request, the outcome and
 * its wording, and the time taken. Scripted servers give fixed answers, while sockets that do not
 * listen or whose queue is full stand for refused and hanging connections. Most tests call
 * SubmitScore directly with short limits. The last one goes through RunScoreDialog with a stub
 * player, first against a closed port and then against a running ranking server, with the dialog
 * state carried from one to the other.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "TestSupport.h"
#include "platform/net/HostLookup.h"
#include "ranking/RankingClient.h"
#include "ranking/RankingCommands.h"
#include "ranking/RankingTexts.h"

namespace {

using rankingtest::LoopbackSocket;
using rankingtest::ScriptedServer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The script path keeps its default, which is where the path in the expected POST line comes from.
RankingEndpoint Endpoint(const std::string& host, uint16_t port) {
    RankingEndpoint endpoint;
    endpoint.rankingHost = host;
    endpoint.port = port;
    return endpoint;
}

// Short limits, so that the cases that wait for them do not take the game's seconds.
SubmitLimits Quick(milliseconds answer = milliseconds(300)) {
    SubmitLimits limits;
    limits.connect = milliseconds(2000);
    limits.send = milliseconds(2000);
    // A silent server costs this whole time, so cases pass their own value. The connect and send
    // limits stay wider, as a working local server does not use them up.
    limits.answer = answer;
    return limits;
}

TEST(RankingClient, SendsTheWorkedExampleAsOneRequestOnOneConnection) {
    ScriptedServer server("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nOK\n");
    ASSERT_TRUE(server.ok());
    const SubmitResult result = SubmitScore({1234, "abc", "http://", ""}, Endpoint("localhost", server.port()));
    EXPECT_TRUE(result.sent) << result.failure;
    EXPECT_EQ(result.failure, "");
    // Lines end in a bare line feed. The length 37 covers the body from "score=" to "comm=" (10 +
    // 8 + 11 + 5 characters and three ampersands) but not the line feed after it.
    EXPECT_EQ(server.Received(),
              "POST /home/quorral/cgi-bin/cgi3/hxranking.cgi HTTP/1.0\n"
              "Content-Length:37\n"
              "\n"
              "score=1234&name=abc&url=http://&comm=\n");
    // The answer must not lead to a second connection, such as a retry.
    EXPECT_FALSE(server.HasPendingConnection(milliseconds(0)));
}

TEST(RankingClient, DottedAddressWithAReverseEntryIsUsed) {
    // Whether a dotted address can be used depends on the machine's reverse lookup, so the same
    // lookup decides here whether the test can run.
    if (!net::LookUpHost("127.0.0.1", Clock::now() + std::chrono::seconds(5))) {
        GTEST_SKIP() << "127.0.0.1 has no reverse entry on this machine";
    }
    // Another code of the 200 range, with bare line feeds and no body, is still enough to count as
    // sent.
    ScriptedServer server("HTTP/1.1 204 No Content\n\n", "127.0.0.1");
    ASSERT_TRUE(server.ok());
    EXPECT_TRUE(SubmitScore({-7, "n", "", ""}, Endpoint("127.0.0.1", server.port()), Quick()).sent);
    // A negative score keeps its sign, and empty fields are sent with their names.
    EXPECT_TRUE(server.Received().ends_with("\n\nscore=-7&name=n&url=&comm=\n"));
}

TEST(RankingClient, DottedAddressWithoutAReverseEntrySendsNothing) {
    LoopbackSocket listener("127.0.0.2");
    if (!listener.ok()) GTEST_SKIP() << "cannot listen on 127.0.0.2";
    if (net::LookUpHost("127.0.0.2", Clock::now() + std::chrono::seconds(5))) {
        GTEST_SKIP() << "127.0.0.2 has a reverse entry on this machine";
    }
    const SubmitResult result = SubmitScore({1, "n", "", ""}, Endpoint("127.0.0.2", listener.port()), Quick());
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.failure, "the host was not found (127.0.0.2:" + std::to_string(listener.port()) + ")");
    // Waits a moment, so that a connection arriving late is noticed too.
    EXPECT_FALSE(listener.HasPendingConnection(milliseconds(200)));
}

// Every way a send can fail is reported, in words, and none counts as sent; only a 2xx does.
TEST(RankingClient, OnlyATwoHundredAnswerCountsAsSentAndEveryFailureSaysWhy) {
    struct Case {
        const char* what;
        const char* answer;  // nullptr: a closed port; "": a server that never answers
        milliseconds answerLimit;
        bool sent;
        std::string failure;  // "%p" stands for "localhost:PORT"
    };
    // 299 and 300 lie on either side of the bound for success. The silent server comes twice
    // because the limit is worded in milliseconds or, for 1000 ms, as "1 s".
    const Case cases[] = {
        {"200", "HTTP/1.0 200 OK\n", milliseconds(300), true, ""},
        {"299", "HTTP/1.1 299 Fine\r\n", milliseconds(300), true, ""},
        {"closed port", nullptr, milliseconds(300), false, "connection refused (%p)"},
        {"silent server", "", milliseconds(300), false, "no answer within 300 ms"},
        {"silent server, whole seconds", "", milliseconds(1000), false, "no answer within 1 s"},
        {"503", "HTTP/1.1 503 Service Unavailable\r\n\r\n", milliseconds(300), false, "the server answered 503"},
        {"400", "HTTP/1.0 400 Bad Request\n\nname missing\n", milliseconds(300), false, "the server answered 400"},
        {"300", "HTTP/1.0 300 Multiple Choices\n", milliseconds(300), false, "the server answered 300"},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n", milliseconds(300), false, "the server's answer was not understood"},
        {"closed without an answer", "\x01", milliseconds(300), false,
         "the server closed the connection without an answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One of the two holds the port until the case ends. While the closed socket stays bound,
        // no other program can start to listen there and turn the refusal into a connection.
        std::unique_ptr<ScriptedServer> server;
        std::unique_ptr<LoopbackSocket> closed;
        uint16_t port = 0;
        if (c.answer == nullptr) {
            closed = std::make_unique<LoopbackSocket>("127.0.0.1", -1);  // bound, not listening
            ASSERT_TRUE(closed->ok());
            port = closed->port();
        } else {
            // A lone byte without a line feed, then the close, stands for a server that hangs up.
            server = std::make_unique<ScriptedServer>(c.answer);
            ASSERT_TRUE(server->ok());
            port = server->port();
        }
        const auto start = Clock::now();
        const SubmitResult result = SubmitScore({5, "n", "", ""}, Endpoint("localhost", port), Quick(c.answerLimit));
        // The allowance of 1500 ms is less than the 2000 ms connect limit, so a case that waited
        // out the connect limit would be noticed: with a 300 ms answer limit the call must end
        // within 1.8 s.
        EXPECT_LT(Clock::now() - start, c.answerLimit + milliseconds(1500));
        EXPECT_EQ(result.sent, c.sent);
        std::string failure = c.failure;
        // The port is known only now. With port 40001 the expected text becomes "connection
        // refused (localhost:40001)".
        if (const size_t at = failure.find("%p"); at != std::string::npos)
            failure.replace(at, 2, "localhost:" + std::to_string(port));
        EXPECT_EQ(result.failure, failure);
        if (server) {
            // The request must have arrived in full even where the answer was an error, nonsense
            // or silence.
            EXPECT_TRUE(server->Received().ends_with("score=5&name=n&url=&comm=\n"));
        }
    }
    // Names under .invalid are reserved and do not resolve, so this fails at the lookup. An empty
    // host must fail as well.
    const SubmitResult nowhere = SubmitScore({1, "n", "", ""}, Endpoint("no such host.invalid", 80), Quick());
    EXPECT_FALSE(nowhere.sent);
    EXPECT_EQ(nowhere.failure, "the host was not found (no such host.invalid:80)");
    EXPECT_FALSE(SubmitScore({1, "n", "", ""}, Endpoint("", 80), Quick()).sent);
}

// A code has exactly three digits and does not start with 0, so 2000 is not cut down to 200. The
// reason phrase may be missing, but the line has to begin with HTTP; -1 marks a line that was not
// understood.
TEST(RankingClient, StatusLines) {
    EXPECT_EQ(StatusCodeOf("HTTP/1.0 200 OK"), 200);
    EXPECT_EQ(StatusCodeOf("HTTP/1.1 503"), 503);
    EXPECT_EQ(StatusCodeOf("HTTP/1.1 2000 OK"), -1);
    EXPECT_EQ(StatusCodeOf("HTTP/1.1 20 OK"), -1);
    EXPECT_EQ(StatusCodeOf("HTTP/1.1 099 OK"), -1);
    EXPECT_EQ(StatusCodeOf("200 OK"), -1);
    EXPECT_EQ(StatusCodeOf("ICY 200 OK"), -1);
}

TEST(RankingClient, ConnectThatNeverCompletesIsAbandonedWithinTheBound) {
    // A listener whose queue is full drops further handshakes, so a connect would hang.
    LoopbackSocket listener("127.0.0.1", 0);
    ASSERT_TRUE(listener.ok());
    std::vector<std::unique_ptr<LoopbackSocket>> fillers;
    // Even a queue length of 0 can let a connection or so in, so several are started.
    for (int i = 0; i < 8; ++i) {
        auto filler = std::make_unique<LoopbackSocket>("127.0.0.1", -1);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(listener.port());
        inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        // This has to come before connect, or a filler would itself hang once the queue is full.
        // The result of connect is ignored, since a connection still in progress is what is
        // wanted.
        fcntl(filler->fd(), F_SETFL, O_NONBLOCK);
        connect(filler->fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        // The sockets have to stay open, as closing them could free places in the queue.
        fillers.push_back(std::move(filler));
    }
    auto start = Clock::now();
    EXPECT_FALSE(SubmitScore({1, "n", "", ""}, Endpoint("localhost", listener.port()), Quick()).sent);
    // The limits of Quick add up to 2 + 2 + 0.3 = 4.3 s, so 6 s leaves room for a slow machine but
    // not for a connect without a bound.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
}

// Plays the player: SEND with a name, each time the dialog opens.
struct SendingUi : RankingUi {
    // Both lists grow together, so equal indexes belong to the same message.
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    ScoreDialogResult RunScoreDialog(const ScoreDialogFields& initial) override {
        // The score and home page go back as the dialog was given them; only the name is the
        // player's own.
        return {DialogButton::Send, {"pilot", initial.bestScore, "", initial.homePage}};
    }
    void RunVersionBox() override {}
    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages.push_back(text);
        captions.push_back(caption);
    }
};

TEST(RankingClient, AFailedSendSaysWhyAndTheScoreCanBeSentAgain) {
    LoopbackSocket closed("127.0.0.1", -1);
    ASSERT_TRUE(closed.ok());
    SendingUi ui;
    RankingServices services;
    RankingEndpoint endpoint = Endpoint("localhost", closed.port());
    // The endpoint is captured by reference, so assigning a new one further down redirects the
    // next send without building the services again.
    services.submit = [&](const SendRecord& record) { return SubmitScore(record, endpoint, Quick()); };
    ScoreDialogState state;
    RunScoreDialog(state, 300, ui, services);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not send the score: connection refused (localhost:" +
                                                    std::to_string(closed.port()) + ")"});
    EXPECT_EQ(ui.captions, std::vector<std::string>{""});
    // After a failure 300 must not be recorded as sent, while the name typed in is kept for the
    // next attempt.
    EXPECT_EQ(state.lastSentScore, -1);
    EXPECT_EQ(state.entryName, "pilot");

    // The ranking server of our own: "Send OK!" once the entry is stored.
    rankingtest::RunningServer server;
    ASSERT_TRUE(server.ok());
    endpoint = Endpoint("localhost", static_cast<uint16_t>(server.port()));
    // The same state and the same score again: the earlier failure must not make the dialog treat
    // 300 as done. The messages add up, so the new one is at index 1.
    RunScoreDialog(state, 300, ui, services);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1], kMessageSendOk);
    EXPECT_EQ(state.lastSentScore, 300);
    // Acknowledged means stored: the entry is there the moment the answer is.
    const auto entries = server.store().Best(10);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].submission.name, "pilot");
    EXPECT_EQ(entries[0].submission.score, 300);
}

}  // namespace
