// The small-file reader refuses what is not a plain bounded file without blocking or filling the
// memory, and bad input is echoed and reported in bounded amounts.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/config/SmallTextFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(SmallTextFile, OnlyRegularFilesUpToTheLimitAreRead) {
    testsupport::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const fs::path plain = dir.Path() / "plain", large = dir.Path() / "large", fifo = dir.Path() / "fifo",
                   zero = dir.Path() / "zero", linked = dir.Path() / "linked";
    std::ofstream(plain) << "a = 1\n";
    std::ofstream(large) << std::string(config::kSmallFileLimit + 1, 'x');
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", zero);
    fs::create_symlink(plain, linked);

    struct Case {
        fs::path path;
        const char* why;  // empty: read
    };
    const Case cases[] = {
        {plain, ""},
        {linked, ""},
        {large, "is larger than 1 MiB"},
        {fifo, "is not a regular file"},  // a FIFO with no writer does not block
        {zero, "is not a regular file"},
        {dir.Path(), "is not a regular file"},
        {dir.Path() / "missing", "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string text, why;
        const bool read = config::ReadSmallTextFile(c.path, &text, &why);
        EXPECT_EQ(read, std::string(c.why).empty()) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        if (read) {
            EXPECT_EQ(text, "a = 1\n");
        }
    }
}

TEST(SmallTextFile, EchoesAreCutAt80BytesWithoutSplittingACharacter) {
    EXPECT_EQ(config::Excerpt("short"), "short");
    EXPECT_EQ(config::Excerpt(std::string(80, 'a')), std::string(80, 'a'));
    EXPECT_EQ(config::Excerpt(std::string(1 << 20, 'a')), std::string(80, 'a') + "\u2026");
    // 79 ASCII bytes then a two-byte character across the cut: the character goes whole.
    EXPECT_EQ(config::Excerpt(std::string(79, 'a') + "\u00e9tail"), std::string(79, 'a') + "\u2026");
}

TEST(SmallTextFile, WarningsPastTwentyBecomeOneLine) {
    std::vector<std::string> warnings(25, "bad");
    config::CapWarnings(&warnings);
    ASSERT_EQ(warnings.size(), 21u);
    EXPECT_EQ(warnings.back(), "... and 5 more lines that could not be used");
    std::vector<std::string> few(20, "bad");
    config::CapWarnings(&few);
    EXPECT_EQ(few.size(), 20u);
}

}  // namespace
