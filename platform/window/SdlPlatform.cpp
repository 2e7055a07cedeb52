#include "platform/window/GlGraphics.h"
#include "platform/window/Platform.h"
#include "platform/window/SdlWindowSystem.h"
#include "platform/window/VersionBoxView.h"

namespace wnd {

Platform CreateSdlPlatform() {
    Platform platform;
    platform.clock = CreateSdlClock();
    auto windows = std::make_unique<SdlWindowSystem>();
    windows->SetIconLoader(LoadResourceIcon);  // icon 101 from the compiled-in resources
    platform.windows = std::move(windows);
    platform.boxes = CreateSdlMessageBoxes();
    platform.createGraphics = [] { return CreateGlGraphicsInterface(); };
    return platform;
}

}  // namespace wnd
