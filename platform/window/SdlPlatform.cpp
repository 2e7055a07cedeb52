#include <cstdlib>

#include "platform/window/GlGraphics.h"
#include "platform/window/Platform.h"
#include "platform/window/SdlWindowSystem.h"
#include "platform/window/ResourceIcon.h"

namespace wnd {

Platform CreateSdlPlatform() { return CreateSdlPlatform(SdlPlatformOptions{}); }

Platform CreateSdlPlatform(const SdlPlatformOptions& options) {
    // Mesa's software rasteriser (llvmpipe) starts a thread per core and hands each frame to
    // all of them. For a 480 x 360 picture at 40 frames a second that costs more processor time
    // than it saves: measured under Xvfb, the idle title screen takes about a third less with
    // the frame rasterised on the calling thread, and a played stage averages well under its
    // 25 ms per frame. Set before any GL driver loads; a value the user gave is kept, and other
    // drivers do not read it.
    setenv("LP_NUM_THREADS", "0", 0);
    Platform platform;
    platform.clock = CreateSdlClock();
    SdlWindowOptions windowOptions;
    windowOptions.keys = options.keys;
    windowOptions.scaling = options.scaling;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.sampleKeysPerFrame = options.sampleKeysPerFrame;
    auto windows = std::make_unique<SdlWindowSystem>(std::move(windowOptions));
    windows->SetIconLoader(LoadResourceIcon);  // icon 101 from the compiled-in resources
    platform.windows = std::move(windows);
    // HELIXMERE_MESSAGE_LOG=FILE: every box is appended to FILE and answered OK instead of
    // shown (for runs nobody watches, such as tests).
    const char* messageLog = std::getenv("HELIXMERE_MESSAGE_LOG");
    platform.boxes =
        messageLog != nullptr && *messageLog != '\0' ? CreateMessageLogBoxes(messageLog) : CreateSdlMessageBoxes();
    platform.createGraphics = [vsync = options.vsync] { return CreateGlGraphicsInterface(vsync); };
    return platform;
}

}  // namespace wnd
