// The message log that stands in for the game's boxes when nobody watches: one line a box,
// answered OK at once, appended to what the file holds.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/window/MessageBox.h"
#include "support/TempDir.h"

namespace {

using wnd::MessageBoxIcon;

std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MessageLogRecord, CaptionIconAndTextOnOneLine) {
    const struct {
        const char* caption;
        MessageBoxIcon icon;
        const char* text;
        // A tab separates the three fields and a newline ends the record, so both are escaped
        // inside a field: the caption a, tab, b comes out with a backslash and a t. Backslashes
        // are doubled, which keeps a real backslash followed by n apart from an escaped newline.
        const char* record;
    } cases[] = {
        {"Helixmere", MessageBoxIcon::Warning, "No device\n\nSwitching",
         "Helixmere\twarning\tNo device\\n\\nSwitching\n"},
        {"Helixmere", MessageBoxIcon::Error, "ends.", "Helixmere\terror\tends.\n"},
        {"", MessageBoxIcon::None, "", "\tnone\t\n"},
        {"a\tb", MessageBoxIcon::Information, "c:\\d\r\n", "a\\tb\tinformation\tc:\\\\d\\r\\n\n"},
        {"ランキング", MessageBoxIcon::None, "送信しました", "ランキング\tnone\t送信しました\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(wnd::MessageLogRecord(c.caption, c.icon, c.text), c.record) << c.text;
}

TEST(MessageLogBoxes, AppendsEachBoxAndAnswersOk) {
    testsupport::TempDir dir;
    // The file starts with a line of its own, so a log that truncated it would fail the comparison
    // below.
    const std::string file = dir.Write("messages.log", "earlier\n");
    const auto boxes = wnd::CreateMessageLogBoxes(file);
    EXPECT_EQ(boxes->Show(nullptr, "first\nline", "Helixmere", MessageBoxIcon::Warning), wnd::IDOK);
    EXPECT_EQ(boxes->Show(nullptr, "second", "Helixmere", MessageBoxIcon::Error), wnd::IDOK);
    // The boxes object is still alive here, so each record must have reached the file by the time
    // Show returns.
    EXPECT_EQ(Read(file), "earlier\nHelixmere\twarning\tfirst\\nline\nHelixmere\terror\tsecond\n");
}

TEST(MessageLogBoxes, AnUnwritableLogStillAnswersOk) {
    testsupport::TempDir dir;
    // The directory is never created, so the log cannot be opened, yet the caller must still get
    // its answer.
    const auto boxes = wnd::CreateMessageLogBoxes((dir.Path() / "missing" / "messages.log").string());
    EXPECT_EQ(boxes->Show(nullptr, "text", "Helixmere", MessageBoxIcon::Warning), wnd::IDOK);
}

}  // namespace
