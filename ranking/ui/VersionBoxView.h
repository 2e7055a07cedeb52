#pragma once

// The version box drawn with Dear ImGui inside the current ImGui frame: the game's icon, the
// version lines and a default "OK" button, centred over the owner's client area.

#include <cstdint>
#include <vector>

namespace rankingui {

class VersionBoxView {
public:
    VersionBoxView();

    // Draws the box over the client area at (clientX, clientY) of the given size; true once "OK"
    // is pressed (or Enter).
    bool Draw(float clientX, float clientY, float clientWidth, float clientHeight);

private:
    std::vector<uint32_t> icon_;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
    bool focusPending_ = true;
};

}  // namespace rankingui
