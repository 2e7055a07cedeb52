/*
 * Splits a recorded run into header values and key script, and writes such runs while frames are
 * played. The recorder holds one open span of identical key states; a change of keys or the finish
 * writes it out. Lines are built in a fixed buffer and go through one output function, to a stream
 * or a string. Frames must arrive in order from 0, and the last span and the frame count appear
 * only after Finish.
 */
#include "platform/window/RecordedRun.h"

#include <algorithm>
#include <charconv>

#include "platform/config/SmallTextFile.h"
#include "platform/config/TextLines.h"
#include "platform/window/KeyScript.h"

namespace wnd {

// *header and *script are written only on success, so a failure leaves both as they were.
bool SplitRecordHeader(std::string_view text, RecordHeader* header, std::string* script, std::string* error) {
    RecordHeader h;
    std::string rest;
    while (!text.empty()) {
        const std::string_view line = config::TakeLine(&text, ";\n");
        const std::string_view trimmed = config::TrimBlanks(line);
        const size_t colon = trimmed.find(':');
        const std::string_view name = config::TrimBlanks(trimmed.substr(0, colon));
        // Any other line goes to the script untrimmed and ends in a newline, even where a
        // semicolon ended it.
        if (colon == std::string_view::npos || (name != "seed" && name != "frames" && name != "rules")) {
            rest.append(line).push_back('\n');
            continue;
        }
        const std::string_view digits = config::TrimBlanks(trimmed.substr(colon + 1));
        uint64_t value = 0;
        const auto [at, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        const bool isFrames = name == "frames";
        // The whole text must be digits and in range: "seed:12x" stops early and "seed:4294967296"
        // exceeds 32 bits, so both are refused. Frame counts end at 0x7FFFFFFF.
        if (digits.empty() || ec != std::errc() || at != digits.data() + digits.size() ||
            value > (isFrames ? 0x7FFFFFFFull : 0xFFFFFFFFull)) {
            *error =
                "in \"" + config::Excerpt(trimmed) + "\": expected " + std::string(name) + ":N with a whole number";
            return false;
        }
        const bool given = name == "seed" ? h.seed.has_value() : isFrames ? h.frames.has_value() : h.rules.has_value();
        if (given) {
            *error = "in \"" + config::Excerpt(trimmed) + "\": " + std::string(name) + " is given twice";
            return false;
        }
        if (name == "seed")
            h.seed = static_cast<uint32_t>(value);
        else if (isFrames)
            h.frames = static_cast<int64_t>(value);
        else
            h.rules = static_cast<uint32_t>(value);
    }
    *header = h;
    *script = std::move(rest);
    return true;
}

KeyScriptRecorder::KeyScriptRecorder(std::ostream& out, uint32_t seed, std::optional<uint32_t> rules) : out_(&out) {
    WriteHeader(seed, rules);
}

KeyScriptRecorder::KeyScriptRecorder(std::string* text, uint32_t seed, std::optional<uint32_t> rules) : text_(text) {
    text_->clear();
    WriteHeader(seed, rules);
}

// The constructors set either text_ or out_, so a null text_ means there is a stream.
void KeyScriptRecorder::Emit(std::string_view line) {
    if (text_ != nullptr) {
        text_->append(line);
        return;
    }
    out_->write(line.data(), static_cast<std::streamsize>(line.size()));
    out_->flush();
}

namespace {

// "name:N\n" or "FROM-TO:" built in a fixed buffer, so that writing a line allocates nothing.
class LineBuffer {
public:
    // Characters past the buffer's 96 are dropped; a number that does not fit is left out whole.
    void Text(std::string_view text) {
        for (char c : text)
            if (size_ < sizeof chars_) chars_[size_++] = c;
    }
    void Number(int64_t value) {
        const auto [end, ec] = std::to_chars(chars_ + size_, chars_ + sizeof chars_, value);
        if (ec == std::errc()) size_ = static_cast<size_t>(end - chars_);
    }
    std::string_view View() const { return {chars_, size_}; }

private:
    char chars_[96];
    size_t size_ = 0;
};

}  // namespace

void KeyScriptRecorder::WriteHeader(uint32_t seed, std::optional<uint32_t> rules) {
    LineBuffer line;
    line.Text("seed:");
    line.Number(seed);
    line.Text("\n");
    if (rules) {
        line.Text("rules:");
        line.Number(*rules);
        line.Text("\n");
    }
    Emit(line.View());
}

void KeyScriptRecorder::Frame(int64_t frame, const std::array<bool, 6>& held) {
    // A repeated or skipped frame number is ignored, as is anything after Finish.
    if (finished_ || frame != frames_) return;  // frames come in order, once each
    // The old span is written before frames_ moves on, because it ends at frames_ - 1. If a key is
    // held in frames 0 to 9 and released in 10, frame 10 writes "0-9:" with the key and opens a
    // span at 10.
    if (frame > 0 && held != spanKeys_) {
        WriteSpan();
        spanFrom_ = frame;
    }
    spanKeys_ = held;
    frames_ = frame + 1;
}

void KeyScriptRecorder::WriteSpan() {
    // Nothing to write when no frame was given before Finish.
    if (frames_ <= spanFrom_) return;
    if (std::find(spanKeys_.begin(), spanKeys_.end(), true) == spanKeys_.end()) return;
    LineBuffer line;
    line.Number(spanFrom_);
    line.Text("-");
    line.Number(frames_ - 1);
    line.Text(":");
    bool first = true;
    for (size_t i = 0; i < spanKeys_.size(); ++i) {
        if (!spanKeys_[i]) continue;
        if (!first) line.Text(",");
        // The index into `held` is also the index into KeyNames, so the two orders must match.
        line.Text(KeyScript::KeyNames()[i].first);
        first = false;
    }
    line.Text("\n");
    Emit(line.View());
}

void KeyScriptRecorder::Finish() {
    if (finished_) return;
    WriteSpan();
    LineBuffer line;
    line.Text("frames:");
    line.Number(frames_);
    line.Text("\n");
    Emit(line.View());
    finished_ = true;
}

}  // namespace wnd
