/*
 * Checks the path from a resource file's name to its bytes. The file name alone gives the type,
 * and type and name together find the entry in a table. The first two tests use small inputs made
 * here, while the last walks the source tree's resources directory and compares it with the table
 * built into the executable. That test uses the same type function for its lookups, so the
 * embedded entries must be typed by the same rule.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/window/ResourceTable.h"

namespace {

TEST(ResourceTable, TypeFromTheFileName) {
    // Only what follows the last dot counts, in either case, so a.b.vsh is VSH. A name without a
    // dot, or with nothing after it, falls back to RCDATA.
    const struct {
        const char* file;
        const char* type;
    } cases[] = {
        {"bgm01.mid", "MIDI"},    {"song.MIDI", "MIDI"},   {"START.WAV", "WAVE"}, {"hit.wav", "WAVE"},
        {"boss.x", "XFILE"},      {"icon101.png", "ICON"}, {"icon.ico", "ICON"},  {"icon.bmp", "ICON"},
        {"menu141.menu", "MENU"}, {"a.b.vsh", "VSH"},      {"README", "RCDATA"},  {"trailing.", "RCDATA"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ResourceTypeForFileName(c.file), c.type) << c.file;
}

TEST(ResourceTable, FindsByTypeAndNameWithoutRegardToCase) {
    const std::vector<unsigned char> song = {'M', 'T', 'h', 'd'};
    const std::vector<unsigned char> clip = {'R', 'I', 'F', 'F'};
    const platform::ResourceTable table({{"MIDI", "BGM01.MID", song}, {"WAVE", "START.WAV", clip}});

    const auto found = table.Find("midi", "bgm01.mid");
    ASSERT_TRUE(found.has_value());
    // The same address, not just equal bytes: the table hands out a view of the caller's data, so
    // song and clip must outlive it.
    EXPECT_EQ(found->data(), song.data());
    EXPECT_EQ(found->size(), song.size());
    EXPECT_TRUE(table.Find("Wave", "Start.Wav").has_value());

    EXPECT_FALSE(table.Find("WAVE", "BGM01.MID").has_value()) << "the type must match too";
    EXPECT_FALSE(table.Find("MIDI", "bgm01").has_value()) << "the name carries its extension";
    EXPECT_FALSE(table.Find("WAVE", "hit.wav").has_value());
    EXPECT_FALSE(platform::ResourceTable().Find("MIDI", "bgm01.mid").has_value());
}

// The executable holds exactly the files of resources/, byte for byte.
TEST(ResourceTable, ExecutableEmbedsEveryResourceFile) {
    const std::filesystem::path dir = std::filesystem::path(HELIXMERE_SOURCE_DIR) / "resources";
    const platform::ResourceTable& table = platform::ResourceTable::Executable();
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // The build script and dot files are not resources and must not be counted.
        if (!entry.is_regular_file() || name == "CMakeLists.txt" || name.starts_with(".")) continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
        const auto found = table.Find(platform::ResourceTypeForFileName(name), name);
        ASSERT_TRUE(found.has_value()) << name;
        // With both ends given, std::equal also fails when the lengths differ, so a truncated
        // entry is caught.
        EXPECT_TRUE(std::equal(found->begin(), found->end(), bytes.begin(), bytes.end())) << name;
    }
    // The loop proves that each file is embedded; equal counts then rule out extra entries that no
    // file accounts for.
    EXPECT_EQ(table.Entries().size(), files);
}

}  // namespace
