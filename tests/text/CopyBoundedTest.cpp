/*
 * Exercises CopyBounded on buffers filled with '#', so a byte the copy wrote can be told from one
 * it left alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/CopyBounded.h"

namespace {

TEST(CopyBounded, CutsPadsAndTerminates) {
    char dest[12];
    std::memset(dest, '#', sizeof(dest));
    // The size counts the terminator: with 8, seven letters and a zero fill dest[0] to dest[7].
    CopyBounded(dest, "abcdefghijklmnopqrst", 8);
    EXPECT_STREQ(dest, "abcdefg");
    EXPECT_EQ(dest[8], '#');  // nothing past size

    std::memset(dest, '#', sizeof(dest));
    CopyBounded(dest, "ab", 8);
    // Compared by length, because EXPECT_STREQ would stop at the first zero and miss the padding.
    EXPECT_EQ(std::string(dest, 8), std::string("ab\0\0\0\0\0\0", 8));
    EXPECT_EQ(dest[8], '#');

    std::memset(dest, '#', sizeof(dest));
    CopyBounded(dest, "abcdefghijklmnop", 1);
    EXPECT_EQ(dest[0], '\0');
    EXPECT_EQ(dest[1], '#');
}

TEST(CopyBounded, NothingForNullOrZeroSize) {
    char dest[4] = {'#', '#', '#', '#'};
    CopyBounded(dest, "ab", 0);
    CopyBounded(nullptr, "ab", 4);
    CopyBounded(dest, nullptr, 4);
    EXPECT_EQ(std::string(dest, 4), "####");
}

TEST(CopyBounded, UnboundedCopiesTheTerminator) {
    char dest[8];
    std::memset(dest, '#', sizeof(dest));
    CopyBounded(dest, "abc", kCopyUnbounded);
    EXPECT_STREQ(dest, "abc");
    EXPECT_EQ(dest[4], '#');
}

}  // namespace
