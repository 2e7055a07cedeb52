#include <gtest/gtest.h>

#include <string>

#include "ranking/SubmitRequest.h"

namespace {

constexpr const char* kScript = "/home/quorral/cgi-bin/cgi3/hxranking.cgi";

// The declared length and the body after the empty line.
struct Split {
    long declared = -1;
    std::string body;
};

Split SplitRequest(const std::string& request) {
    Split split;
    auto header = request.find("\nContent-Length:");
    auto blank = request.find("\n\n");
    if (header == std::string::npos || blank == std::string::npos) return split;
    split.declared = std::stol(request.substr(header + 16, blank - header - 16));
    split.body = request.substr(blank + 2);
    return split;
}

TEST(SubmitRequest, WorkedExampleWithEncodedFields) {
    SendRecord record{1234, "abc", "http://", ""};
    EXPECT_EQ(BuildSubmitRequest(record, kScript),
              "POST /home/quorral/cgi-bin/cgi3/hxranking.cgi HTTP/1.0\n"
              "Content-Length:43\n"
              "\n"
              "score=1234&name=abc&url=http%3A%2F%2F&comm=\n");
}

TEST(SubmitRequest, LengthCountsTheBodyWithoutItsFinalLineFeed) {
    const SendRecord cases[] = {
        {1234, "abc", "http://", ""},
        {-5, "x", "", ""},                                    // the sign counts
        {0, "a&score=999999", "http://e.org/?a=1&b=2", "50% = half"},
        {2147483647, "名前テスト", "", "コメント \xE2\x80\x94 é"},  // multi-byte characters
        {-2147483647 - 1, "1234567890123456789", std::string(39, 'u'), std::string(79, '%')},
    };
    for (const SendRecord& record : cases) {
        std::string request = BuildSubmitRequest(record, kScript);
        Split split = SplitRequest(request);
        ASSERT_FALSE(split.body.empty()) << request;
        EXPECT_EQ(split.body.back(), '\n');
        EXPECT_EQ(split.declared, static_cast<long>(split.body.size()) - 1) << request;
        EXPECT_EQ(request.find('\r'), std::string::npos);
        EXPECT_EQ(split.body.rfind("score=" + std::to_string(record.sendScore) + "&name=", 0), 0u) << split.body;
    }
}

TEST(SubmitRequest, EmptyCommentStillEndsWithItsField) {
    std::string request = BuildSubmitRequest({7, "n", "", ""}, kScript);
    EXPECT_TRUE(request.ends_with("&url=&comm=\n")) << request;
}

TEST(FormEncode, EncodesEverythingButTheUnreservedSet) {
    const std::pair<std::string, std::string> cases[] = {
        {"abcXYZ019*-._", "abcXYZ019*-._"},
        {"a b", "a+b"},
        {"&=%+?#/:", "%26%3D%25%2B%3F%23%2F%3A"},
        {"<script>'\"", "%3Cscript%3E%27%22"},
        {"é", "%C3%A9"},
        {std::string("\x00\x7F\xFF", 3), "%00%7F%FF"},
    };
    for (const auto& [raw, encoded] : cases) EXPECT_EQ(FormEncode(raw), encoded) << raw;
}

}  // namespace
