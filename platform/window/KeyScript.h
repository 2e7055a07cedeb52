#pragma once

// Key scripts for the scripted key source: "FROM-TO:key,key;FROM-TO:key" with game frames counted from 0 and the keys left,
// right, up, down, shift and space. A key is held in a frame when any range that names it covers
// the frame (both ends included).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window/KeyState.h"

namespace wnd {

class KeyScript {
public:
    struct Range {
        int64_t from = 0;
        int64_t to = 0;
        std::vector<int> keys;  // virtual-key codes
    };

    // Parses the text; ranges are separated by ';' or line breaks, blanks are ignored. False, with
    // the reason in *error, on a malformed script.
    static bool Parse(std::string_view text, KeyScript* script, std::string* error);

    bool IsHeld(int virtualKey, int64_t frame) const;
    // Holds or releases each key the script can name as the script has it in `frame`.
    void HoldKeys(int64_t frame, ScriptedKeySource* keys) const;
    const std::vector<Range>& Ranges() const { return ranges_; }

    // The keys a script can name, with their virtual-key codes.
    static const std::vector<std::pair<std::string, int>>& KeyNames();

private:
    // The frames a key is held: sorted, disjoint [from, to] intervals, adjacent ones merged.
    struct HeldIntervals {
        int virtualKey = 0;
        std::vector<std::pair<int64_t, int64_t>> spans;
    };
    // Builds held_ from ranges_.
    void IndexRanges();

    std::vector<Range> ranges_;
    std::vector<HeldIntervals> held_;
};

}  // namespace wnd
