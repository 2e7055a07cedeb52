#pragma once

// Where the OpenGL device shows its back buffer: the window side supplies the area below the menu
// bar, draws the menu bar and dialogs over the picture and swaps the window's buffers.

namespace gfx {

class GlPresentTarget {
public:
    virtual ~GlPresentTarget() = default;
    // The window area below the menu bar, in GL window coordinates (origin bottom-left).
    virtual void GetViewport(int* x, int* y, int* w, int* h) = 0;
    // Menu bar and dialogs, drawn at window size into the default framebuffer.
    virtual void DrawOverlay() = 0;
    virtual void Swap() = 0;
};

}  // namespace gfx
