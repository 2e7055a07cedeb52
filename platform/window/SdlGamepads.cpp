/*
 * Keeps a shared key table in step with the connected gamepads. Device events open or close pads,
 * and each handled event ends in Update(), which polls the open pads, merges what they hold and
 * writes the result as key presses and releases. Since the state is rebuilt in full, the button
 * and axis values inside the events are not needed.
 */
#include "platform/window/SdlGamepads.h"

#include <algorithm>
#include <cstdio>

#include "platform/window/PadMapping.h"

namespace wnd {
namespace {

PadControls ReadControls(SDL_GameController* pad) {
    const auto button = [pad](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(pad, b) != 0; };
    PadControls c;
    c.dpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    c.dpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    c.dpadUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    c.dpadDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    c.south = button(SDL_CONTROLLER_BUTTON_A);
    c.east = button(SDL_CONTROLLER_BUTTON_B);
    c.start = button(SDL_CONTROLLER_BUTTON_START);
    c.rightShoulder = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    c.stickX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    c.stickY = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    return c;
}

}  // namespace

SdlGamepads::SdlGamepads(KeyStateTable& keys) : keys_(keys) {
    // Pads already plugged in arrive as added events too.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) std::fprintf(stderr, "helixmere: no gamepads: %s\n", SDL_GetError());
}

SdlGamepads::~SdlGamepads() {
    // The handles belong to the subsystem, so they are closed before it is shut down.
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // A device index shifts as pads come and go; the instance id stays the same while a pad is
    // connected, so it is the map key. A repeated added event for an open pad stops at the lookup
    // below.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (pads_.count(id) != 0) return;
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) pads_[id] = pad;
}

void SdlGamepads::Close(SDL_JoystickID id) {
    const auto found = pads_.find(id);
    if (found == pads_.end()) return;
    SDL_GameControllerClose(found->second);
    pads_.erase(found);
}

void SdlGamepads::Update() {
    // The union of all pads; a key only one pad held goes up when that pad lets go or leaves.
    constexpr int kPadKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SHIFT, VK_SPACE, VK_FAST_FORWARD};
    // Slots are addressed through IndexOf, which must therefore give a distinct value from 0 to 6
    // for each of these seven keys.
    bool held[std::size(kPadKeys)] = {};
    for (const auto& [id, pad] : pads_)
        for (int vk : KeysHeldByPad(ReadControls(pad))) held[KeyStateTable::IndexOf(vk)] = true;
    for (int vk : kPadKeys) {
        if (held[KeyStateTable::IndexOf(vk)])
            keys_.KeyDown(vk);
        else
            keys_.KeyUp(vk);
    }
}

void SdlGamepads::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index; in the removed event it is an instance id.
            Open(event.cdevice.which);
            Update();
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(event.cdevice.which);
            Update();
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: Update(); break;
        default: break;
    }
}

}  // namespace wnd
