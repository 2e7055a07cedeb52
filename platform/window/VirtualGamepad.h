#pragma once

// A gamepad that exists only in SDL (its virtual joystick API), for runs nobody plays: it is
// plugged in like a real pad, goes through the same controller mapping and hot-plug events,
// and its controls are set by name ("a", "b", "start", "dpleft", ... and the axes "leftx",
// "lefty", as SDL names them). The window system must be running (it starts the controller
// support). Pulled out when the object goes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace wnd {

class VirtualGamepad {
public:
    // Nullptr, with the reason in *error, when SDL cannot make one.
    static std::unique_ptr<VirtualGamepad> Attach(std::string* error);
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    static bool IsButton(std::string_view name);
    static bool IsAxis(std::string_view name);
    // False for a name that is not a button (or axis).
    bool SetButton(std::string_view name, bool down);
    bool SetAxis(std::string_view name, int16_t value);
    // Every button up and every axis at rest.
    void Release();

private:
    VirtualGamepad() = default;
    int deviceIndex_ = -1;
    void* joystick_ = nullptr;  // SDL_Joystick*
};

}  // namespace wnd
