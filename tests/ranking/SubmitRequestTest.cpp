/*
 * Pins the request text that BuildSubmitRequest makes for one score and the escaping that
 * EscapeField applies to its texts. SplitRequest separates the declared length from the body, and
 * Fields then cuts the body at its separators, so framing and field borders are checked apart.
 * Line ends are bare line feeds, and the declared length leaves out the last one.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ranking/SubmitRequest.h"

namespace {

constexpr const char* kScript = "/home/quorral/cgi-bin/cgi3/hxranking.cgi";

// The declared length and the body after the empty line.
struct Split {
    // Stays -1, with an empty body, when the header or the empty line is not found.
    long declared = -1;
    std::string body;
};

Split SplitRequest(const std::string& request) {
    Split split;
    // The leading line feed ties the match to the start of a line. It is also why 16 characters
    // are skipped below: one line feed and the 15 of "Content-Length:".
    auto header = request.find("\nContent-Length:");
    auto blank = request.find("\n\n");
    if (header == std::string::npos || blank == std::string::npos) return split;
    split.declared = std::stol(request.substr(header + 16, blank - header - 16));
    split.body = request.substr(blank + 2);
    return split;
}

TEST(SubmitRequest, WorkedExampleByteForByte) {
    SendRecord record{1234, "abc", "http://", ""};
    EXPECT_EQ(BuildSubmitRequest(record, kScript),
              "POST /home/quorral/cgi-bin/cgi3/hxranking.cgi HTTP/1.0\n"
              "Content-Length:37\n"
              "\n"
              "score=1234&name=abc&url=http://&comm=\n");
}

TEST(SubmitRequest, LengthCountsTheBodyWithoutItsFinalLineFeed) {
    // The last row's 79 percent signs become 237 bytes when escaped, so the length must be taken
    // after escaping. Its score is written as a subtraction because 2147483648 does not fit an
    // int.
    const SendRecord cases[] = {
        {1234, "abc", "http://", ""},
        {-5, "x", "", ""},  // the sign counts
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
        // Searching backwards from position 0 can match there or nowhere, which makes this a test
        // for the prefix.
        EXPECT_EQ(split.body.rfind("score=" + std::to_string(record.sendScore) + "&name=", 0), 0u) << split.body;
    }
}

TEST(SubmitRequest, EmptyCommentStillEndsWithItsField) {
    std::string request = BuildSubmitRequest({7, "n", "", ""}, kScript);
    EXPECT_TRUE(request.ends_with("&url=&comm=\n")) << request;
}

// The body's fields in order, split where a decoder splits them: at every "&", then at the first
// "=" of each field.
std::vector<std::pair<std::string, std::string>> Fields(std::string body) {
    body.pop_back();  // the final line feed
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    for (;;) {
        const size_t amp = body.find('&', start);
        const std::string field = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        const size_t eq = field.find('=');
        // A field without "=" becomes a name with an empty value.
        fields.emplace_back(field.substr(0, eq), eq == std::string::npos ? "" : field.substr(eq + 1));
        if (amp == std::string::npos) return fields;
        start = amp + 1;
    }
}

TEST(SubmitRequest, NamesWithAmpersandsAndEqualsStayOneField) {
    const SendRecord record{5, "a&score=9&b=c", "http://e.org/?a=1&b=2", "x = y & z"};
    const auto fields = Fields(SplitRequest(BuildSubmitRequest(record, kScript)).body);
    // The values stay escaped, since Fields splits without decoding.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"score", "5"},
        {"name", "a%26score%3D9%26b%3Dc"},
        {"url", "http://e.org/?a%3D1%26b%3D2"},
        {"comm", "x%20%3D%20y%20%26%20z"},
    };
    EXPECT_EQ(fields, expected);
}

TEST(EscapeField, EscapesOnlyFieldBreakersControlsBlanksAndHighBytes) {
    // The row with raw bytes passes its length, 7, because its first byte is a null that would
    // otherwise end the string.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"http://", "http://"},
        {"abcXYZ019*-._~", "abcXYZ019*-._~"},
        {"!\"#$'()*,/:;<>?@[\\]^`{|}", "!\"#$'()*,/:;<>?@[\\]^`{|}"},  // the rest of 0x21..0x7E
        {"%&=+", "%25%26%3D%2B"},
        {"a b", "a%20b"},
        {"\t\n\r", "%09%0A%0D"},
        {std::string("\x00\x20\x21\x7E\x7F\x80\xFF", 7), "%00%20!~%7F%80%FF"},
        {"é", "%C3%A9"},
        {"100%", "100%25"},
    };
    for (const auto& [raw, escaped] : cases) EXPECT_EQ(EscapeField(raw), escaped) << raw;
}

}  // namespace
