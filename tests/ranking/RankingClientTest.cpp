#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "TestSupport.h"
#include "platform/net/HostLookup.h"
#include "ranking/RankingClient.h"
#include "ranking/RankingCommands.h"

namespace {

using rankingtest::LoopbackSocket;
using Clock = std::chrono::steady_clock;

RankingEndpoint Endpoint(const std::string& host, uint16_t port) {
    RankingEndpoint endpoint;
    endpoint.rankingHost = host;
    endpoint.port = port;
    return endpoint;
}

TEST(RankingClient, SendsTheWorkedExampleAsOneRequestOnOneConnection) {
    LoopbackSocket listener;
    ASSERT_TRUE(listener.ok());
    SubmitScore({1234, "abc", "http://", ""}, Endpoint("localhost", listener.port()));
    EXPECT_EQ(listener.AcceptAndReadAll(),
              "POST /home/quorral/cgi-bin/cgi3/hxranking.cgi HTTP/1.0\n"
              "Content-Length:37\n"
              "\n"
              "score=1234&name=abc&url=http://&comm=\n");
    EXPECT_FALSE(listener.HasPendingConnection(std::chrono::milliseconds(0)));
}

TEST(RankingClient, DottedAddressWithAReverseEntryIsUsed) {
    LoopbackSocket listener("127.0.0.1");
    ASSERT_TRUE(listener.ok());
    if (!net::LookUpHost("127.0.0.1", Clock::now() + std::chrono::seconds(5))) {
        GTEST_SKIP() << "127.0.0.1 has no reverse entry on this machine";
    }
    SubmitScore({-7, "n", "", ""}, Endpoint("127.0.0.1", listener.port()));
    EXPECT_TRUE(listener.AcceptAndReadAll().ends_with("\n\nscore=-7&name=n&url=&comm=\n"));
}

TEST(RankingClient, DottedAddressWithoutAReverseEntrySendsNothing) {
    LoopbackSocket listener("127.0.0.2");
    if (!listener.ok()) GTEST_SKIP() << "cannot listen on 127.0.0.2";
    if (net::LookUpHost("127.0.0.2", Clock::now() + std::chrono::seconds(5))) {
        GTEST_SKIP() << "127.0.0.2 has a reverse entry on this machine";
    }
    SubmitScore({1, "n", "", ""}, Endpoint("127.0.0.2", listener.port()));
    EXPECT_FALSE(listener.HasPendingConnection(std::chrono::milliseconds(200)));
}

TEST(RankingClient, UnknownHostAndRefusedConnectionEndSilently) {
    LoopbackSocket closed("127.0.0.1", -1);  // bound, not listening: connections are refused
    ASSERT_TRUE(closed.ok());
    SubmitScore({1, "n", "", ""}, Endpoint("localhost", closed.port()));
    SubmitScore({1, "n", "", ""}, Endpoint("", 80));
    SubmitScore({1, "n", "", ""}, Endpoint("no such host.invalid", 80));
}

TEST(RankingClient, ConnectThatNeverCompletesIsAbandonedWithinTheBound) {
    // A listener whose queue is full drops further handshakes, so a connect would hang.
    LoopbackSocket listener("127.0.0.1", 0);
    ASSERT_TRUE(listener.ok());
    std::vector<std::unique_ptr<LoopbackSocket>> fillers;
    for (int i = 0; i < 8; ++i) {
        auto filler = std::make_unique<LoopbackSocket>("127.0.0.1", -1);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(listener.port());
        inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        fcntl(filler->fd(), F_SETFL, O_NONBLOCK);
        connect(filler->fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        fillers.push_back(std::move(filler));
    }
    auto start = Clock::now();
    SubmitScore({1, "n", "", ""}, Endpoint("localhost", listener.port()));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
}

TEST(RankingClient, UnreachableServerStillGivesSendOk) {
    LoopbackSocket closed("127.0.0.1", -1);
    ASSERT_TRUE(closed.ok());
    struct Ui : RankingUi {
        std::vector<std::string> messages;
        ScoreDialogResult RunScoreDialog(const ScoreDialogFields& initial) override {
            return {DialogButton::Send, {"pilot", initial.bestScore, "", initial.homePage}};
        }
        void RunVersionBox() override {}
        void ShowMessage(const std::string& text, const std::string&) override { messages.push_back(text); }
    } ui;
    RankingServices services;
    RankingEndpoint endpoint = Endpoint("localhost", closed.port());
    services.submit = [&](const SendRecord& record) { SubmitScore(record, endpoint); };
    ScoreDialogState state;
    RunScoreDialog(state, 300, ui, services);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Send OK!"});
    EXPECT_EQ(state.lastSentScore, 300);
}

}  // namespace
