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
// Not tracked in the key state; arrive as WM_KEYDOWN only (the pause key, save the best run, the
// screenshot key).
constexpr int VK_PAUSE = 0x13;
constexpr int VK_F9 = 0x78;
constexpr int VK_F12 = 0x7B;

// Not a game key: the pad's right shoulder, which only a replay reads (it runs faster while held).
constexpr int VK_FAST_FORWARD = 0xE9;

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
    std::array<Bits, 7> keys_{};  // the six game keys, then the fast-forward key
};

// Keys set by a script: SetHeld(key, true) on a key that was up counts as a press.
class ScriptedKeySource : public KeySource {
public:
    uint16_t GetAsyncKeyState(int virtualKey) override { return table_.Query(virtualKey); }
    void SetHeld(int virtualKey, bool held) {
        if (held)
            table_.KeyDown(virtualKey);
        else
            table_.KeyUp(virtualKey);
    }
    bool IsHeld(int virtualKey) const { return table_.IsHeld(virtualKey); }

private:
    KeyStateTable table_;
};

// The keyboard and the gamepads together: a key is held while either holds it and counts as
// pressed when either saw it go down, so the game cannot tell them apart.
class DeviceKeySource : public KeySource {
public:
    uint16_t GetAsyncKeyState(int virtualKey) override {
        return static_cast<uint16_t>(keyboard.Query(virtualKey) | pads.Query(virtualKey));
    }
    KeyStateTable keyboard;
    KeyStateTable pads;
};

// The keys sampled once per frame from a live source, so that a frame reads one state however
// often it asks, and a recorded frame's keys are exactly what the frame saw: a key is held in
// the frame when it was held at the sample or went down since the one before (a tap between
// two frames is not lost). The bits then follow the scripted source's rules.
class FrameKeySource : public KeySource {
public:
    explicit FrameKeySource(KeySource& live) : live_(live) {}
    uint16_t GetAsyncKeyState(int virtualKey) override { return frame_.GetAsyncKeyState(virtualKey); }
    // Samples every tracked key, or one.
    void Sample();
    void Sample(int virtualKey) { frame_.SetHeld(virtualKey, live_.GetAsyncKeyState(virtualKey) != 0); }
    // Samples one key's held bit alone: a press seen since the last query (and let go again)
    // does not count as held. The title screen reads its key so.
    void SampleHeld(int virtualKey) {
        frame_.SetHeld(virtualKey, (live_.GetAsyncKeyState(virtualKey) & kKeyHeld) != 0);
    }
    bool IsHeld(int virtualKey) const { return frame_.IsHeld(virtualKey); }
    // The frame's keys set by hand instead of sampled (a replay feeds its record's keys here).
    ScriptedKeySource& FrameKeys() { return frame_; }
    // The live keys under the samples (a replay's own controls read them).
    KeySource& Live() { return live_; }

private:
    KeySource& live_;
    ScriptedKeySource frame_;
};

// The tracked keys, in the key scripts' order: left, right, up, down, shift, space.
inline constexpr int kTrackedKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SHIFT, VK_SPACE};

}  // namespace wnd
