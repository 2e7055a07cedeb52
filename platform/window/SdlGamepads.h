#pragma once

// The gamepads over SDL's game controller API and its controller database (with any mappings
// in SDL_GAMECONTROLLERCONFIG): every pad plugged in is opened, also while the game runs, and
// what all pads hold together is kept in one key table. A pad pulled out lets go of its keys.

#include <SDL.h>

#include <map>

#include "platform/window/KeyState.h"

namespace wnd {

class SdlGamepads {
public:
    explicit SdlGamepads(KeyStateTable& keys);
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Controller events (added, removed, buttons, axes); others are ignored.
    void HandleEvent(const SDL_Event& event);
    // Lets go of every key (the window lost the focus); the pads are read again on the next event.
    void ReleaseAll() { keys_.ReleaseAll(); }
    size_t Count() const { return pads_.size(); }

private:
    void Open(int deviceIndex);
    void Close(SDL_JoystickID id);
    void Update();

    KeyStateTable& keys_;
    bool started_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace wnd
