#pragma once

// Everything the application shell runs on, handed to it at construction: the window system
// (windows, messages, key state, modal loops), message boxes, the clocks, and the factory of the
// graphics interface devices are created through. The game gets the SDL + OpenGL platform; the
// simulator and tests put headless parts and the recording device in its place.

#include <functional>
#include <memory>

#include "platform/window/Clock.h"
#include "platform/window/GraphicsInterface.h"
#include "platform/window/MessageBox.h"
#include "platform/window/KeyBindings.h"
#include "platform/window/PresentScaling.h"
#include "platform/window/WindowSystem.h"

namespace wnd {

struct Platform {
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<MessageBoxes> boxes;
    std::unique_ptr<Clock> clock;
    // Creates the graphics interface; nullptr when there is none.
    std::function<std::unique_ptr<GraphicsInterface>()> createGraphics;
};

// How the SDL platform looks and listens, around what the game asks of it.
struct SdlPlatformOptions {
    KeyBindings keys = KeyBindings::Defaults();
    ScalingMode scaling = ScalingMode::Aspect;
    bool fullscreen = false;
    bool vsync = false;  // presenting waits for the display's refresh
    // The window system's keys are then a FrameKeySource, sampled by the one running the frames.
    bool sampleKeysPerFrame = false;
};

// The SDL window with its ImGui menu bar, SDL message boxes and clocks, devices over OpenGL.
Platform CreateSdlPlatform();
Platform CreateSdlPlatform(const SdlPlatformOptions& options);

}  // namespace wnd
