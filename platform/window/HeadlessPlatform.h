#pragma once

// The platform the simulator and the in-process replays run the game on: no display, a
// manual clock (paced loops run at full speed), and message boxes kept and echoed to a stream.
// The graphics interface is the caller's to choose.

#include <memory>
#include <ostream>

#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Platform.h"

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

}  // namespace wnd
