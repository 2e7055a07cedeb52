/*
 * Turns one snapshot of pad controls into virtual keys, keeping no state between calls.
 */
#include "platform/window/PadMapping.h"

#include "platform/window/KeyState.h"

namespace wnd {

std::vector<int> KeysHeldByPad(const PadControls& pad) {
    std::vector<int> keys;
    // Opposite keys can both be listed, as with D-pad left and the stick right; a lean of exactly
    // 8000 counts as none.
    if (pad.dpadLeft || pad.stickX < -kStickDeadZone) keys.push_back(VK_LEFT);
    if (pad.dpadRight || pad.stickX > kStickDeadZone) keys.push_back(VK_RIGHT);
    if (pad.dpadUp || pad.stickY < -kStickDeadZone) keys.push_back(VK_UP);
    if (pad.dpadDown || pad.stickY > kStickDeadZone) keys.push_back(VK_DOWN);
    if (pad.south) keys.push_back(VK_SHIFT);
    if (pad.east || pad.start) keys.push_back(VK_SPACE);
    if (pad.rightShoulder) keys.push_back(VK_FAST_FORWARD);
    return keys;
}

}  // namespace wnd
