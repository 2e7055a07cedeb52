#include "platform/window/GlGraphics.h"
#include "platform/window/Platform.h"
#include "platform/window/SdlWindowSystem.h"

namespace wnd {

Platform CreateSdlPlatform() {
    Platform platform;
    platform.clock = CreateSdlClock();
    platform.windows = std::make_unique<SdlWindowSystem>();
    platform.boxes = CreateSdlMessageBoxes();
    platform.createGraphics = [] { return CreateGlGraphicsInterface(); };
    return platform;
}

}  // namespace wnd
