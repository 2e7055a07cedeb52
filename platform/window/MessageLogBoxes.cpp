/*
 * Answers message boxes by appending them to a file, one escaped line for each, and returning OK
 * at once. Show has the record built first, then writes it and falls back to standard error if
 * that fails.
 */
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/window/MessageBox.h"

namespace wnd {
namespace {

const char* IconName(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Error: return "error";
        case MessageBoxIcon::Warning: return "warning";
        case MessageBoxIcon::Information: return "information";
        case MessageBoxIcon::None: break;
    }
    return "none";
}

// The backslash is escaped too, so that a real line break and a typed backslash followed by n stay
// distinct in the file.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
}

class MessageLogBoxes final : public MessageBoxes {
public:
    explicit MessageLogBoxes(std::string file) : file_(std::move(file)) {}

    int Show(Window*, std::string_view text, std::string_view caption, MessageBoxIcon icon) override {
        const std::string record = MessageLogRecord(caption, icon, text);
        // Opened for each box, so that every record is on disk even if the process dies next.
        std::ofstream out(file_, std::ios::binary | std::ios::app);
        out << record;
        // Flushing comes before the check because a buffered write may fail only here. A file that
        // could not be opened is caught by the same check.
        out.flush();
        if (!out) std::fprintf(stderr, "helixmere: cannot write the message log %s: %s", file_.c_str(), record.c_str());
        return IDOK;
    }
    bool Unattended() const override { return true; }

private:
    std::string file_;
};

}  // namespace

std::string MessageLogRecord(std::string_view caption, MessageBoxIcon icon, std::string_view text) {
    std::string record;
    AppendEscaped(record, caption);
    // Tabs inside the caption and text are escaped, so the two raw tabs are always the field
    // separators.
    record += '\t';
    record += IconName(icon);
    record += '\t';
    AppendEscaped(record, text);
    record += '\n';
    return record;
}

std::unique_ptr<MessageBoxes> CreateMessageLogBoxes(std::string file) {
    return std::make_unique<MessageLogBoxes>(std::move(file));
}

}  // namespace wnd
