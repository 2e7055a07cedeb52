#pragma once

// A recorded run: a key script with its header, "seed:S" (the star-field seed the run was
// played with) and "frames:N" (how many frames it lasted), each at most once, anywhere among
// the script's lines. The recorder writes one as the game is played: the seed first, then one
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
};

// Takes the header lines (or ';'-separated parts) out of `text` into *header, leaving the key script's own lines in
// *script. False, with the reason in *error, on a malformed or repeated header line.
bool SplitRecordHeader(std::string_view text, RecordHeader* header, std::string* script, std::string* error);

class KeyScriptRecorder {
public:
    KeyScriptRecorder(std::ostream& out, uint32_t seed);
    // The keys held in `frame` (the frame after the last one given), in the key scripts' order:
    // left, right, up, down, shift, space.
    void Frame(int64_t frame, const std::array<bool, 6>& held);
    // Writes the open span and the frame count; nothing more is written after.
    void Finish();
    int64_t Frames() const { return frames_; }

private:
    void WriteSpan();

    std::ostream& out_;
    std::array<bool, 6> spanKeys_{};
    int64_t spanFrom_ = 0;
    int64_t frames_ = 0;
    bool finished_ = false;
};

}  // namespace wnd
