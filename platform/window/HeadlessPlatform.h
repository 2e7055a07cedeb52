#pragma once

// The platform the simulator and the in-process replays run the game on: no display, a
// manual clock (paced loops run at full speed), and message boxes kept and echoed to a stream.
// The graphics interface is the caller's to choose; recording and headless ones are made here.

#include <functional>
#include <memory>
#include <ostream>
#include <utility>

#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Platform.h"
#include "platform/window/RecordingGraphics.h"

namespace wnd {

struct HeadlessPlatform {
    Platform platform;
    HeadlessWindowSystem* windows = nullptr;  // owned by `platform`, for setting keys
};

inline HeadlessPlatform MakeHeadlessPlatform(std::ostream* boxEcho) {
    auto clock = std::make_unique<ManualClock>();
    auto windows = std::make_unique<HeadlessWindowSystem>(clock.get());
    HeadlessPlatform out;
    out.windows = windows.get();
    out.platform.clock = std::move(clock);
    out.platform.windows = std::move(windows);
    out.platform.boxes = std::make_unique<RecordingMessageBoxes>(boxEcho);
    return out;
}

// Makes recording graphics interfaces that keep `mode` of the calls and hand each new device
// to `onCreate` (when given).
inline std::function<std::unique_ptr<GraphicsInterface>()> RecordingGraphicsMaker(
    gfx::RecordMode mode, std::function<void(gfx::RecordingDevice&)> onCreate = {}) {
    return [mode, onCreate = std::move(onCreate)] {
        auto graphics = std::make_unique<RecordingGraphicsInterface>();
        graphics->recordMode = mode;
        graphics->onCreate = onCreate;
        return graphics;
    };
}

// Makes graphics interfaces whose devices draw, record and check nothing: the simulator's.
inline std::function<std::unique_ptr<GraphicsInterface>()> HeadlessGraphicsMaker() {
    return [] {
        auto graphics = std::make_unique<RecordingGraphicsInterface>();
        graphics->headless = true;
        return graphics;
    };
}

}  // namespace wnd
