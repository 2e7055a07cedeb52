#pragma once

// A test with the ranking server running in this process, and the game's way of sending to it.

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "tests/ranking/TestSupport.h"
#include "ranking/RankingClient.h"
#include "ranking/SubmitRequest.h"

namespace rankingtest {

// The game's endpoint for a ranking server on loopback `port`.
inline RankingEndpoint LocalEndpoint(int port) {
    RankingEndpoint endpoint;
    endpoint.rankingHost = "localhost";
    endpoint.port = static_cast<uint16_t>(port);
    return endpoint;
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ok()); }

    // Sends each record as the game does, then expects them stored in that order, every field
    // as it was typed.
    void SubmitAndExpectStored(std::span<const SendRecord> sent) {
        for (const SendRecord& record : sent) SubmitScore(record, LocalEndpoint(server.port()));
        auto stored = server.WaitForEntries(sent.size());
        ASSERT_EQ(stored.size(), sent.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].submission.score, sent[i].sendScore) << i;
            EXPECT_EQ(stored[i].submission.name, sent[i].sendName) << i;
            EXPECT_EQ(stored[i].submission.url, sent[i].sendUrl) << i;
            EXPECT_EQ(stored[i].submission.comment, sent[i].sendComment) << i;
        }
    }

    // Expects exactly one entry stored, with `field` equal to `value`.
    void ExpectOnlyStored(std::string rankingserver::Submission::*field, const std::string& value) {
        auto stored = server.WaitForEntries(1);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].submission.*field, value);
    }

    RunningServer server;
};

}  // namespace rankingtest
