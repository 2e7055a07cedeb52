#include "platform/window/KeyBindings.h"

#include <SDL.h>

#include <algorithm>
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
    return b;
}

void KeyBindings::Bind(int virtualKey, std::vector<int32_t> keyCodes) {
    const int i = KeyStateTable::IndexOf(virtualKey);
    if (i >= 0) keys_[static_cast<size_t>(i)] = std::move(keyCodes);
}

int KeyBindings::VirtualKeyOf(int32_t keyCode) const {
    if (keyCode == 0) return 0;
    for (int vk : kTrackedKeys) {
        const auto& codes = keys_[static_cast<size_t>(KeyStateTable::IndexOf(vk))];
        if (std::find(codes.begin(), codes.end(), keyCode) != codes.end()) return vk;
    }
    return 0;
}

const std::vector<int32_t>& KeyBindings::KeysOf(int virtualKey) const {
    static const std::vector<int32_t> none;
    const int i = KeyStateTable::IndexOf(virtualKey);
    return i >= 0 ? keys_[static_cast<size_t>(i)] : none;
}

int32_t KeyCodeFromName(std::string_view name) {
    if (name.empty()) return 0;
    return static_cast<int32_t>(SDL_GetKeyFromName(std::string(name).c_str()));
}

}  // namespace wnd
