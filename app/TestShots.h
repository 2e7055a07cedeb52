#pragma once

// For runs nobody watches (tests): HELIXMERE_TEST_SHOTS="K:FILE.png;K:FILE.png" writes the
// picture of frame K (counted as the simulator counts, from the first game's frame 0) as a PNG,
// so that two runs can be compared picture by picture. Header-only, as the game program is.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/config/TextLines.h"

struct CTestShot {
    int64_t frame = 0;
    std::string file;
};

// False, with the reason in *error, on a part that is not K:FILE.
inline bool ParseTestShots(std::string_view text, std::vector<CTestShot>* shots, std::string* error) {
    while (!text.empty()) {
        const std::string_view part = config::TrimBlanks(config::TakeLine(&text, ";"));
        if (part.empty()) continue;
        const size_t colon = part.find(':');
        CTestShot shot;
        const auto [end, ec] =
            std::from_chars(part.data(), part.data() + (colon == std::string_view::npos ? 0 : colon), shot.frame);
        if (colon == std::string_view::npos || colon == 0 || ec != std::errc() || end != part.data() + colon ||
            shot.frame < 0 || colon + 1 == part.size()) {
            *error = "HELIXMERE_TEST_SHOTS: expected K:FILE.png, got \"" + std::string(part) + "\"";
            return false;
        }
        shot.file = std::string(part.substr(colon + 1));
        shots->push_back(std::move(shot));
    }
    return true;
}
