#include <gtest/gtest.h>

#include "ranking/Utf8Limit.h"

namespace {

TEST(CutToBytes, KeepsWholeCharactersWithinTheLimit) {
    struct Case {
        std::string text;
        size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"short", 19, "short"},
        {"exactly-nineteen-19", 19, "exactly-nineteen-19"},
        {"twenty-bytes-long-20", 19, "twenty-bytes-long-2"},
        {"abcé", 4, "abc"},                        // a 2-byte character would be split
        {"名前名前名前名前", 19, "名前名前名前"},  // 3-byte characters: 18 bytes fit
        {"ab\xF0\x9F\x98\x80", 5, "ab"},           // a 4-byte character
        {"", 0, ""},
        {"abc", 0, ""},
        {"\x80\x80\x80\x80\x80\x80", 3, "\x80\x80\x80"},  // malformed: cut at the limit
    };
    for (const Case& c : cases) EXPECT_EQ(CutToBytes(c.text, c.limit), c.expected) << c.text << " / " << c.limit;
}

}  // namespace
