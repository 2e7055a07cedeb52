#pragma once

// A recorded run: a key script with its header, "seed:S" (the star-field seed the run was
// played with), "rules:R" (the version of the game's rules it was played under) and "frames:N"
// (how many frames it lasted), each at most once, anywhere among the script's lines. The
// recorder writes one as the game is played: the seed and the rules version first, then one
// line per span of frames with the same keys held ("FROM-TO:key,key", frames without keys left
// out), each once its span has ended, and the frame count when the run ends.

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace wnd {

struct RecordHeader {
    std::optional<uint32_t> seed;
    std::optional<int64_t> frames;
    std::optional<uint32_t> rules;
};

// The largest recorded run the programs take as one (what the ranking server takes).
constexpr size_t kRecordLimit = size_t{64} * 1024;

// Takes the header lines (or ';'-separated parts) out of `text` into *header, leaving the key script's own lines in
// *script. False, with the reason in *error, on a malformed or repeated header line.
bool SplitRecordHeader(std::string_view text, RecordHeader* header, std::string* script, std::string* error);

class KeyScriptRecorder {
public:
    // Writes to `out`, flushed line by line.
    KeyScriptRecorder(std::ostream& out, uint32_t seed, std::optional<uint32_t> rules = {});
    // Appends to `*text` (cleared first; its capacity is kept, so a text reserved for a whole run
    // takes lines without allocating).
    KeyScriptRecorder(std::string* text, uint32_t seed, std::optional<uint32_t> rules = {});
    // The keys held in `frame` (the frame after the last one given), in the key scripts' order:
    // left, right, up, down, shift, space.
    void Frame(int64_t frame, const std::array<bool, 6>& held);
    // Writes the open span and the frame count; nothing more is written after.
    void Finish();
    int64_t Frames() const { return frames_; }

private:
    void WriteHeader(uint32_t seed, std::optional<uint32_t> rules);
    void WriteSpan();
    void Emit(std::string_view line);

    std::ostream* out_ = nullptr;
    std::string* text_ = nullptr;
    std::array<bool, 6> spanKeys_{};
    int64_t spanFrom_ = 0;
    int64_t frames_ = 0;
    bool finished_ = false;
};

}  // namespace wnd
