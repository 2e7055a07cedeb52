#pragma once

// What a gamepad's controls mean to the game: the D-pad and the left stick (past a dead zone)
// are the arrow keys, the south button (A) is Shift (fire), the east button (B) and Start are
// space; the right shoulder is the fast-forward key of a replay.

#include <cstdint>
#include <vector>

namespace wnd {

struct PadControls {
    bool dpadLeft = false, dpadRight = false, dpadUp = false, dpadDown = false;
    bool south = false, east = false, start = false;
    bool rightShoulder = false;
    int16_t stickX = 0, stickY = 0;  // SDL's range; y grows downwards
};

// How far the stick must lean before it counts (about a quarter of its travel).
constexpr int kStickDeadZone = 8000;

// The virtual keys the controls hold, in no particular order.
std::vector<int> KeysHeldByPad(const PadControls& pad);

}  // namespace wnd
