/*
 * Feeds form bodies straight to the parser, with no server or socket involved. An accepted body
 * gives a result that tests true and holds the decoded fields; a refused one tests false and
 * leaves its explanation in the string passed by pointer, which may be null. The cases sit on both
 * sides of each limit.
 */
#include <gtest/gtest.h>

#include "server/SubmissionForm.h"

namespace {

using rankingserver::ParseSubmission;

TEST(SubmissionForm, AcceptsTheGameBodyAndDecodesEachValue) {
    // The body is split into fields before the escapes are decoded, so %26 and %3D end up as plain
    // characters inside the name. The closing line feed does not become part of the comment.
    auto s = ParseSubmission("score=-1234&name=a%26b%3Dc+d%25&url=http%3A%2F%2Fx.example%2F&comm=%E5%90%8D\n", nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->score, -1234);
    EXPECT_EQ(s->name, "a&b=c d%");
    EXPECT_EQ(s->url, "http://x.example/");
    EXPECT_EQ(s->comment, "名");
}

TEST(SubmissionForm, RefusesWhatTheRankingCannotHold) {
    // Lengths are one byte past what fits, counted after decoding: the url is 7 + 33 = 40 bytes,
    // and the 80 plus signs become 80 spaces.
    const std::string refused[] = {
        "name=abc",                                                 // no score
        "score=&name=abc",                                          //
        "score=12x&name=abc",                                       //
        "score=+5&name=abc",                                        //
        "score=2147483648&name=abc",                                // beyond 32 bits
        "score=1",                                                  // no name
        "score=1&name=",                                            //
        "score=1&name=12345678901234567890",                        // 20 bytes
        "score=1&name=a&url=http%3A%2F%2F" + std::string(33, 'u'),  // 40 bytes
        "score=1&name=a&comm=" + std::string(80, '+'),              // 80 bytes
        "score=1&name=a&score=999999",                              // a field twice
        "score=1&name=a%2",                                         // broken escape
        "score=1&name=a%zz",                                        //
        "score=1&name=%FF",                                         // not UTF-8
        "score=1&name=%C0%AF",                                      // overlong form
        "score=1&name=%ED%A0%80",                                   // surrogate
        "score=1&name=a%0Ab",                                       // control character
        "score=1&name=a%00",                                        //
    };
    for (const std::string& body : refused) {
        // Declared inside the loop so that a reason left by one body cannot pass for the next
        // one's.
        std::string reason;
        EXPECT_FALSE(ParseSubmission(body, &reason)) << body;
        EXPECT_FALSE(reason.empty()) << body;
    }
}

TEST(SubmissionForm, LimitsAreBytesAndOptionalFieldsMayBeMissing) {
    // 6 three-byte letters are 18 bytes, within the name's 19.
    auto s = ParseSubmission("score=-2147483648&name=%E5%90%8D%E5%90%8D%E5%90%8D%E5%90%8D%E5%90%8D%E5%90%8D", nullptr);
    // The name takes 54 characters in its escaped form and passes only because the limit applies
    // to the 18 decoded bytes.
    ASSERT_TRUE(s);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, and the minus sign
    // would apply only after the literal had its type.
    EXPECT_EQ(s->score, -2147483647 - 1);
    EXPECT_EQ(s->url, "");
    EXPECT_EQ(s->comment, "");
    EXPECT_TRUE(ParseSubmission("score=1&name=1234567890123456789&other=ignored", nullptr));
}

}  // namespace
