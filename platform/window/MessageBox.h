#pragma once

// Modal message boxes with an OK button. Every modal goes through this interface so that tests
// and the simulator can put their own in place and nothing waits for a person.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace wnd {

class Window;

enum class MessageBoxIcon { None, Error, Warning, Information };

constexpr int IDOK = 1;

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box modally over `owner` (may be nullptr) and returns the button pressed.
    virtual int Show(Window* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon) = 0;
    // True when the boxes are answered without being shown (a run nobody watches): boxes that
    // would be drawn some other way then go here instead.
    virtual bool Unattended() const { return false; }
};

// SDL's native message box; writes the text to standard error when no box can be shown.
std::unique_ptr<MessageBoxes> CreateSdlMessageBoxes();

// The boxes of a run that nobody watches: each box is appended to `file` as one record and
// answered OK at once. The game takes them instead of SDL's when the environment variable
// HELIXMERE_MESSAGE_LOG names a file, so that tests never wait on a modal.
std::unique_ptr<MessageBoxes> CreateMessageLogBoxes(std::string file);

// One record of that file: caption TAB icon TAB text and a line break. The icon is "none",
// "error", "warning" or "information"; backslash, tab, carriage return and line break in the
// caption and text are written as \\, \t, \r and \n.
std::string MessageLogRecord(std::string_view caption, MessageBoxIcon icon, std::string_view text);

// Keeps every box it was asked to show and answers OK at once; optionally echoes each box to
// a stream (the simulator prints what the game would show).
class RecordingMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        Window* owner = nullptr;
        std::string text;
        std::string caption;
        MessageBoxIcon icon = MessageBoxIcon::None;
    };

    explicit RecordingMessageBoxes(std::ostream* echo = nullptr) : echo_(echo) {}

    int Show(Window* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon) override {
        shown.push_back({owner, std::string(text), std::string(caption), icon});
        if (echo_) *echo_ << text << '\n';
        return IDOK;
    }

    std::vector<Shown> shown;

private:
    std::ostream* echo_;
};

}  // namespace wnd
