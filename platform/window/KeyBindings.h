#pragma once

// Which keyboard keys stand for the game's keys and the pause key, by key code (SDL's key codes,
// so names such as "Left Shift" or "X" can be given). By default the arrow keys, both Shift keys
// and space; P and Pause for the pause key.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wnd {

class KeyBindings {
public:
    static KeyBindings Defaults();

    // The keys that stand for `virtualKey` (a tracked key or VK_PAUSE) from now on (none: the key
    // cannot be typed).
    void Bind(int virtualKey, std::vector<int32_t> keyCodes);
    // The game key (or VK_PAUSE) a key code stands for, 0 for none.
    int VirtualKeyOf(int32_t keyCode) const;
    const std::vector<int32_t>& KeysOf(int virtualKey) const;

private:
    static int IndexOf(int virtualKey);
    // The tracked keys' bindings, then the pause key's.
    std::array<std::vector<int32_t>, 7> keys_{};
};

// An SDL key name (as SDL_GetKeyName writes it, any case) as its key code; 0 when unknown.
int32_t KeyCodeFromName(std::string_view name);

}  // namespace wnd
