#pragma once

// Window messages in the shape of the old windowing API: a message id with two parameters,
// addressed to a window. The ids carry that API's values so handlers read as they did there.

#include <cstdint>
#include <functional>

namespace wnd {

class Window;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
// The application gained (wParam 1) or lost (wParam 0) the keyboard focus.
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_COMMAND = 0x0111;
// A drop-down of the menu bar opened (the menu's modal loop begins) and closed again; sent, not
// posted, around the loop.
constexpr uint32_t WM_ENTERMENULOOP = 0x0211;
constexpr uint32_t WM_EXITMENULOOP = 0x0212;

constexpr uint16_t LoWord(WParam w) { return static_cast<uint16_t>(w & 0xFFFF); }
constexpr uint16_t HiWord(WParam w) { return static_cast<uint16_t>((w >> 16) & 0xFFFF); }

struct Message {
    Window* window = nullptr;  // nullptr for thread messages such as WM_QUIT
    uint32_t message = WM_NULL;
    WParam wParam = 0;
    LParam lParam = 0;
};

// The procedure a window's messages are dispatched to.
using WindowProc = std::function<LResult(Window*, uint32_t, WParam, LParam)>;

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

}  // namespace wnd
