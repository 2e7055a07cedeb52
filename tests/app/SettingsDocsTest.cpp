// The settings' documentation follows the table: the README's settings table and the man page's
// SETTINGS name every key of kPortSettings and no other, each with the table's default, and
// --help lists them all.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/PortSettingsReader.h"
#include "support/SimRun.h"

namespace {

using Documented = std::map<std::string, std::string>;  // key -> default

// An empty text fails the calling test but is still returned, since gtest's ASSERT_ macros can't
// be used in a function that returns a value. The parsers then report the absent table or section
// as a problem of their own.
std::string SourceFile(const char* path) {
    const std::string text = testsupport::Slurp(std::filesystem::path(HELIXMERE_SOURCE_DIR) / path);
    EXPECT_FALSE(text.empty()) << path << " is missing";
    return text;
}

// Takes the text between each pair of backticks, in order, and ignores what stands outside them.
// An empty pair gives an empty string, so a setting can be documented with an empty default.
std::vector<std::string> Quoted(const std::string& cell) {
    std::vector<std::string> spans;
    const std::regex quoted("`([^`]*)`");
    // The iterator keeps pointers into the cell and to the regex, so both must outlive the loop; a
    // temporary regex would not do.
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), quoted); it != std::sregex_iterator(); ++it)
        spans.push_back((*it)[1]);
    return spans;
}

// The rows of the README's table headed "| key | default | meaning |": the keys in `code` in
// the first cell, their defaults in the second (one for each key, or one for all of them).
Documented ReadmeSettings(const std::string& readme, std::vector<std::string>* problems) {
    Documented documented;
    const size_t head = readme.find("| key | default | meaning |");
    if (head == std::string::npos) {
        problems->push_back("the README has no table headed | key | default | meaning |");
        return documented;
    }
    // A view into the README that each TakeLine call shortens from the front, so the string must
    // stay alive while the rows are read.
    std::string_view rest = std::string_view(readme).substr(head);
    config::TakeLine(&rest);  // the head
    config::TakeLine(&rest);  // |---|
    const std::regex row(R"(^\|([^|]*)\|([^|]*)\|)");
    // The first line that doesn't start with "|" ends the table. Each line is copied into a
    // std::string because the smatch below holds iterators into it.
    for (std::string line(config::TakeLine(&rest)); line.starts_with("|"); line = config::TakeLine(&rest)) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) {
            problems->push_back("README row not understood: " + line);
            continue;
        }
        const std::vector<std::string> keys = Quoted(m[1]), defaults = Quoted(m[2]);
        // Two keys may have two defaults or share one; two keys with three defaults can't be
        // paired, so the row is reported and none of its keys are stored.
        if (defaults.size() != keys.size() && defaults.size() != 1) {
            problems->push_back("README row with " + std::to_string(keys.size()) + " keys and " +
                                std::to_string(defaults.size()) + " defaults: " + line);
            continue;
        }
        // A key that appears again in a later row takes the later default.
        for (size_t i = 0; i < keys.size(); ++i) documented[keys[i]] = defaults[defaults.size() == 1 ? 0 : i];
    }
    return documented;
}

// The entries of the man page's SETTINGS section: `.B "key = default"`.
Documented ManSettings(const std::string& page, std::vector<std::string>* problems) {
    Documented documented;
    // The added newline lets a SETTINGS heading on the page's very first line match the search,
    // which needs a newline before it.
    const std::string man = "\n" + page;
    const size_t begin = man.find("\n.SH SETTINGS\n");
    if (begin == std::string::npos) {
        problems->push_back("the man page has no SETTINGS section");
        return documented;
    }
    // Searching from one past the heading's own newline keeps it from finding itself. When no
    // further heading follows, the section runs to the end of the page.
    const size_t end = man.find("\n.SH ", begin + 1);
    const std::string section = man.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // The backslash before the last quote matters: without it, the parenthesis and quote together
    // would end the raw string early. The value may hold commas and spaces, but no quote.
    const std::regex entry(R"(\n\.B "([^" =]+) = ([^"]*)\")");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), entry); it != std::sregex_iterator(); ++it)
        documented[(*it)[1]] = (*it)[2];
    return documented;
}

// What differs between the table and a document, one line each.
std::vector<std::string> Differences(const char* document, const Documented& documented) {
    // Missing keys and wrong defaults come first, in the table's order; unknown keys follow in the
    // map's sorted order.
    std::vector<std::string> out;
    for (const PortSetting& s : kPortSettings) {
        const auto found = documented.find(std::string(s.key));
        if (found == documented.end())
            out.push_back(std::string(document) + " misses " + std::string(s.key));
        else if (found->second != s.defaultValue)
            out.push_back(std::string(document) + " gives " + std::string(s.key) + " the default \"" + found->second +
                          "\", the code \"" + std::string(s.defaultValue) + "\"");
    }
    for (const auto& [key, value] : documented)
        if (FindPortSetting(key) == nullptr)
            out.push_back(std::string(document) + " lists " + key + ", which the code does not have");
    return out;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

TEST(SettingsDocsTest, TheReadmeAndTheManPageListEveryKeyWithItsDefaultAndNoOther) {
    std::vector<std::string> problems;
    // Both parsers return copies, so the file's text may go at the end of the statement. Problems
    // from both documents are gathered before the one check, so a single run shows them all.
    const Documented readme = ReadmeSettings(SourceFile("README.md"), &problems);
    const Documented man = ManSettings(SourceFile("packaging/man/helixmere.6.in"), &problems);
    for (const std::string& d : Differences("the README's settings table", readme)) problems.push_back(d);
    for (const std::string& d : Differences("the man page's SETTINGS", man)) problems.push_back(d);
    EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// The checks above catch a document that lists a key too many, misses one or gives another
// default.
TEST(SettingsDocsTest, ADocumentThatDiffersFromTheTableIsNamed) {
    Documented readme;
    for (const PortSetting& s : kPortSettings) readme[std::string(s.key)] = s.defaultValue;
    EXPECT_EQ(Lines(Differences("README", readme)), "");
    readme.erase("vsync");
    readme["colour"] = "blue";
    readme["key_fire"] = "Left Shift";
    // The exact text also fixes the order: vsync and key_fire as the table has them, then the
    // unknown colour.
    EXPECT_EQ(Lines(Differences("README", readme)),
              "README misses vsync\nREADME gives key_fire the default \"Left Shift\", the code \"Left Shift, Right "
              "Shift\"\nREADME lists colour, which the code does not have\n");

    // The first row shares one default between two keys, the second has a count that fits neither
    // rule, and the blank line ends the table.
    const std::string table =
        "| key | default | meaning |\n|---|---|---|\n| `a`, `b` | `1` | both |\n"
        "| `c`, `d` | `1`, `2`, `3` | odd |\n\nafter\n";
    std::vector<std::string> problems;
    const Documented parsed = ReadmeSettings(table, &problems);
    EXPECT_EQ(parsed, (Documented{{"a", "1"}, {"b", "1"}}));
    // Stops here on a mismatch, because the next line reads the first element.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("2 keys and 3 defaults"), std::string::npos) << problems[0];

    problems.clear();
    // The entry under FILES must not be picked up, and the heading at the very start relies on the
    // newline that ManSettings adds.
    const Documented man =
        ManSettings(".SH SETTINGS\n.TP\n.B \"a = 1, 2\"\nText.\n.SH FILES\n.TP\n.B \"b = 2\"\n", &problems);
    EXPECT_EQ(man, (Documented{{"a", "1, 2"}}));
}

// --help lists every setting with its default.
TEST(SettingsDocsTest, TheHelpListsEverySettingWithItsDefault) {
    const std::filesystem::path dir = testsupport::FreshTestDir("settings-docs");
    const std::string command = testsupport::Quote(std::string(HELIXMERE_BINARY_DIR) + "/helixmere") + " --help > " +
                                testsupport::Quote((dir / "out").string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string help = testsupport::Slurp(dir / "out");
    // The two leading spaces and the closing newline make the match cover the whole entry:
    // "key_fire = Left Shift" would not pass when the line goes on with ", Right Shift".
    for (const PortSetting& s : kPortSettings)
        EXPECT_NE(help.find("  " + std::string(s.key) + " = " + std::string(s.defaultValue) + "\n"), std::string::npos)
            << s.key << " is not in --help:\n"
            << help;
}

}  // namespace
