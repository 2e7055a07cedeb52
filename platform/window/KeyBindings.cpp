/*
 * Maps SDL key codes to virtual keys and back through seven slots, each with its own list of key
 * codes. Binding replaces a slot's list, and the lookup by key code scans the slots in order, so
 * the lower slot wins when two hold the same code.
 */
#include "platform/window/KeyBindings.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/window/KeyState.h"

namespace wnd {

KeyBindings KeyBindings::Defaults() {
    KeyBindings b;
    b.Bind(VK_LEFT, {SDLK_LEFT});
    b.Bind(VK_RIGHT, {SDLK_RIGHT});
    b.Bind(VK_UP, {SDLK_UP});
    b.Bind(VK_DOWN, {SDLK_DOWN});
    b.Bind(VK_SHIFT, {SDLK_LSHIFT, SDLK_RSHIFT});
    b.Bind(VK_SPACE, {SDLK_SPACE});
    b.Bind(VK_PAUSE, {SDLK_p, SDLK_PAUSE});
    return b;
}

int KeyBindings::IndexOf(int virtualKey) {
    // kTrackedKeys has six entries, so the pause key gets slot 6, the last of keys_.
    if (virtualKey == VK_PAUSE) return static_cast<int>(std::size(kTrackedKeys));
    return KeyStateTable::IndexOf(virtualKey);
}

void KeyBindings::Bind(int virtualKey, std::vector<int32_t> keyCodes) {
    const int i = IndexOf(virtualKey);
    if (i >= 0) keys_[static_cast<size_t>(i)] = std::move(keyCodes);
}

int KeyBindings::VirtualKeyOf(int32_t keyCode) const {
    // 0 is SDL's unknown key and also what KeyCodeFromName gives for an unknown name, so it must
    // not match even if a list holds it.
    if (keyCode == 0) return 0;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (std::find(keys_[i].begin(), keys_[i].end(), keyCode) == keys_[i].end()) continue;
        return i < std::size(kTrackedKeys) ? kTrackedKeys[i] : VK_PAUSE;
    }
    return 0;
}

const std::vector<int32_t>& KeyBindings::KeysOf(int virtualKey) const {
    static const std::vector<int32_t> none;
    const int i = IndexOf(virtualKey);
    return i >= 0 ? keys_[static_cast<size_t>(i)] : none;
}

int32_t KeyCodeFromName(std::string_view name) {
    if (name.empty()) return 0;
    return static_cast<int32_t>(SDL_GetKeyFromName(std::string(name).c_str()));
}

}  // namespace wnd
