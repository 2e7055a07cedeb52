// The settings file's lines: key = value, comments, blanks, and bad lines that do not stop the rest.

#include <gtest/gtest.h>

#include "platform/config/KeyValueFile.h"

namespace {

// Blanks around keys and values are trimmed, as is the carriage return of a CRLF ending, while the
// comma and inner blank in "Left Ctrl, X" survive.
TEST(KeyValueFileTest, GoodLinesAreReadAndBadOnesNamedWithTheirLineNumbers) {
    const config::KeyValueText t = config::ParseKeyValueText(
        "# comment\n"
        "\n"
        "  scaling = integer  \n"
        "no equals sign\n"
        "= no key\n"
        "key_fire=Left Ctrl, X\r\n"
        "empty =\n"
        "scaling = aspect");
    // An empty value still makes an entry, an empty key does not. The repeated "scaling" is kept
    // as a second entry in file order.
    ASSERT_EQ(t.entries.size(), 4u);
    EXPECT_EQ(t.entries[0].line, 3);
    EXPECT_EQ(t.entries[0].key, "scaling");
    EXPECT_EQ(t.entries[0].value, "integer");
    EXPECT_EQ(t.entries[1].key, "key_fire");
    EXPECT_EQ(t.entries[1].value, "Left Ctrl, X");
    EXPECT_EQ(t.entries[2].value, "");
    EXPECT_EQ(t.entries[3].line, 8);
    ASSERT_EQ(t.bad.size(), 2u);
    EXPECT_EQ(t.bad[0].line, 4);
    EXPECT_EQ(t.bad[0].text, "no equals sign");
    EXPECT_EQ(t.bad[1].line, 5);
}

}  // namespace
