/*
 * Plugs a software joystick into SDL and works its controls by name. An object exists only once
 * Attach has both registered and opened the device; from then on the setters look each name up
 * through SDL and write to the open joystick. The index and the handle gained in Attach are given
 * back by the destructor, so the owner of the returned pointer decides how long the pad stays
 * plugged in.
 */
#include "platform/window/VirtualGamepad.h"

#include <SDL.h>

namespace wnd {
namespace {

// SDL wants a zero-terminated string and a string_view need not end in one, hence the copy.
SDL_GameControllerButton ButtonOf(std::string_view name) {
    return SDL_GameControllerGetButtonFromString(std::string(name).c_str());
}

SDL_GameControllerAxis AxisOf(std::string_view name) {
    return SDL_GameControllerGetAxisFromString(std::string(name).c_str());
}

}  // namespace

std::unique_ptr<VirtualGamepad> VirtualGamepad::Attach(std::string* error) {
    // A virtual joystick of the controller type is mapped button for button and axis for axis in
    // SDL's own order, so the names above find their controls.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) {
        *error = std::string("cannot attach a virtual gamepad: ") + SDL_GetError();
        return nullptr;
    }
    // From here an early return runs the destructor, so a device that attached but would not open
    // is still detached.
    std::unique_ptr<VirtualGamepad> pad(new VirtualGamepad);
    pad->deviceIndex_ = index;
    pad->joystick_ = SDL_JoystickOpen(index);
    if (pad->joystick_ == nullptr) {
        *error = std::string("cannot open the virtual gamepad: ") + SDL_GetError();
        return nullptr;
    }
    return pad;
}

VirtualGamepad::~VirtualGamepad() {
    // The handle is closed before its device goes. After a failed open only the index is set, and
    // the close is skipped.
    if (joystick_ != nullptr) SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
    if (deviceIndex_ >= 0) SDL_JoystickDetachVirtual(deviceIndex_);
}

bool VirtualGamepad::IsButton(std::string_view name) { return ButtonOf(name) != SDL_CONTROLLER_BUTTON_INVALID; }
bool VirtualGamepad::IsAxis(std::string_view name) { return AxisOf(name) != SDL_CONTROLLER_AXIS_INVALID; }

bool VirtualGamepad::SetButton(std::string_view name, bool down) {
    const SDL_GameControllerButton b = ButtonOf(name);
    if (b == SDL_CONTROLLER_BUTTON_INVALID || joystick_ == nullptr) return false;
    // SDL answers 0 for success, so false covers a refusal by SDL as well as an unknown name.
    return SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), b, down ? 1 : 0) == 0;
}

bool VirtualGamepad::SetAxis(std::string_view name, int16_t value) {
    const SDL_GameControllerAxis a = AxisOf(name);
    if (a == SDL_CONTROLLER_AXIS_INVALID || joystick_ == nullptr) return false;
    return SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(joystick_), a, value) == 0;
}

void VirtualGamepad::Release() {
    if (joystick_ == nullptr) return;
    auto* j = static_cast<SDL_Joystick*>(joystick_);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) SDL_JoystickSetVirtualButton(j, b, 0);
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) SDL_JoystickSetVirtualAxis(j, a, 0);
}

}  // namespace wnd
