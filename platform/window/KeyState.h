#pragma once

// The asynchronous key state the game reads: for each key a held bit (0x8000) and a
// pressed-since-last-query bit (0x0001), which the query of that key clears. Only the keys the
// game plays with are tracked: the four arrows, Shift and space.

#include <array>
#include <cstdint>

namespace wnd {

// Virtual-key codes, with the old windowing API's values.
constexpr int VK_SHIFT = 0x10;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;

constexpr uint16_t kKeyHeld = 0x8000;
constexpr uint16_t kKeyPressedSinceQuery = 0x0001;

class KeySource {
public:
    virtual ~KeySource() = default;
    // Held bit | pressed-since-last-query bit; reading clears the pressed bit. 0 for keys that
    // are not tracked.
    virtual uint16_t GetAsyncKeyState(int virtualKey) = 0;
};

// The bits of the tracked keys, fed with key-down and key-up transitions.
class KeyStateTable {
public:
    // Index of a tracked key, or -1.
    static int IndexOf(int virtualKey);

    void KeyDown(int virtualKey);
    void KeyUp(int virtualKey);
    void ReleaseAll();
    bool IsHeld(int virtualKey) const;
    uint16_t Query(int virtualKey);

private:
    struct Bits {
        bool held = false;
        bool pressed = false;
    };
    std::array<Bits, 6> keys_{};
};

// Keys set by a script: SetHeld(key, true) on a key that was up counts as a press.
class ScriptedKeySource : public KeySource {
public:
    uint16_t GetAsyncKeyState(int virtualKey) override { return table_.Query(virtualKey); }
    void SetHeld(int virtualKey, bool held) {
        if (held) table_.KeyDown(virtualKey);
        else table_.KeyUp(virtualKey);
    }
    bool IsHeld(int virtualKey) const { return table_.IsHeld(virtualKey); }

private:
    KeyStateTable table_;
};

}  // namespace wnd
