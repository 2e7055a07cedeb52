#include "platform/window/RecordedRun.h"

#include <charconv>

#include "platform/config/SmallTextFile.h"
#include "platform/config/TextLines.h"
#include "platform/window/KeyScript.h"

namespace wnd {

bool SplitRecordHeader(std::string_view text, RecordHeader* header, std::string* script, std::string* error) {
    RecordHeader h;
    std::string rest;
    while (!text.empty()) {
        const std::string_view line = config::TakeLine(&text, ";\n");
        const std::string_view trimmed = config::TrimBlanks(line);
        const size_t colon = trimmed.find(':');
        const std::string_view name = config::TrimBlanks(trimmed.substr(0, colon));
        if (colon == std::string_view::npos || (name != "seed" && name != "frames")) {
            rest.append(line).push_back('\n');
            continue;
        }
        const std::string_view digits = config::TrimBlanks(trimmed.substr(colon + 1));
        uint64_t value = 0;
        const auto [at, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        const bool isSeed = name == "seed";
        if (digits.empty() || ec != std::errc() || at != digits.data() + digits.size() ||
            value > (isSeed ? 0xFFFFFFFFull : 0x7FFFFFFFull)) {
            *error = "in \"" + config::Excerpt(trimmed) + "\": expected " + std::string(name) + ":N with a whole number";
            return false;
        }
        if (isSeed ? h.seed.has_value() : h.frames.has_value()) {
            *error = "in \"" + config::Excerpt(trimmed) + "\": " + std::string(name) + " is given twice";
            return false;
        }
        if (isSeed) h.seed = static_cast<uint32_t>(value);
        else h.frames = static_cast<int64_t>(value);
    }
    *header = h;
    *script = std::move(rest);
    return true;
}

KeyScriptRecorder::KeyScriptRecorder(std::ostream& out, uint32_t seed) : out_(out) {
    out_ << "seed:" << seed << '\n';
    out_.flush();
}

void KeyScriptRecorder::Frame(int64_t frame, const std::array<bool, 6>& held) {
    if (finished_ || frame != frames_) return;  // frames come in order, once each
    if (frame > 0 && held != spanKeys_) {
        WriteSpan();
        spanFrom_ = frame;
    }
    spanKeys_ = held;
    frames_ = frame + 1;
}

void KeyScriptRecorder::WriteSpan() {
    if (frames_ <= spanFrom_) return;
    std::string keys;
    for (size_t i = 0; i < spanKeys_.size(); ++i) {
        if (!spanKeys_[i]) continue;
        if (!keys.empty()) keys += ',';
        keys += KeyScript::KeyNames()[i].first;
    }
    if (keys.empty()) return;
    out_ << spanFrom_ << '-' << frames_ - 1 << ':' << keys << '\n';
    out_.flush();
}

void KeyScriptRecorder::Finish() {
    if (finished_) return;
    WriteSpan();
    out_ << "frames:" << frames_ << '\n';
    out_.flush();
    finished_ = true;
}

}  // namespace wnd
