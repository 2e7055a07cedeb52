#pragma once

// The graphics interface over OpenGL: the machine's adapters as SDL and OpenGL show them, and
// GL devices presenting into SDL windows. The hardware type runs on the system's GL driver, the
// reference type on Mesa's software rasteriser.

#include <memory>

#include "platform/window/GraphicsInterface.h"

namespace wnd {

// nullptr when SDL's video cannot start.
// With `vsync`, presenting waits for the display's refresh (windows only).
std::unique_ptr<GraphicsInterface> CreateGlGraphicsInterface(bool vsync = false);

}  // namespace wnd
