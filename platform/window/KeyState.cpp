/*
 * Keeps a held and a pressed flag for each tracked key: key transitions set them, and a query
 * reads both and clears the pressed one.
 */
#include "platform/window/KeyState.h"

namespace wnd {

// Indices 0 to 5 must follow the order of kTrackedKeys, through which KeyBindings turns an index
// back into a key.
int KeyStateTable::IndexOf(int virtualKey) {
    switch (virtualKey) {
        case VK_LEFT: return 0;
        case VK_RIGHT: return 1;
        case VK_UP: return 2;
        case VK_DOWN: return 3;
        case VK_SHIFT: return 4;
        case VK_SPACE: return 5;
        case VK_FAST_FORWARD: return 6;
        default: return -1;
    }
}

void KeyStateTable::KeyDown(int virtualKey) {
    const int i = IndexOf(virtualKey);
    if (i < 0) return;
    // Only an up-to-down transition is a press; auto-repeat of a held key is not.
    if (!keys_[i].held) keys_[i].pressed = true;
    keys_[i].held = true;
}

void KeyStateTable::KeyUp(int virtualKey) {
    const int i = IndexOf(virtualKey);
    // The pressed flag stays, so a tap between two queries still shows: the first returns 0x0001,
    // the next 0.
    if (i >= 0) keys_[i].held = false;
}

void KeyStateTable::ReleaseAll() {
    for (Bits& b : keys_) b.held = false;
}

bool KeyStateTable::IsHeld(int virtualKey) const {
    const int i = IndexOf(virtualKey);
    return i >= 0 && keys_[i].held;
}

uint16_t KeyStateTable::Query(int virtualKey) {
    const int i = IndexOf(virtualKey);
    if (i < 0) return 0;
    uint16_t bits = 0;
    if (keys_[i].held) bits |= kKeyHeld;
    if (keys_[i].pressed) bits |= kKeyPressedSinceQuery;
    keys_[i].pressed = false;
    return bits;
}

void FrameKeySource::Sample() {
    for (int vk : kTrackedKeys) Sample(vk);
}

}  // namespace wnd
