#pragma once

// Where the OpenGL device shows its back buffer: the window side supplies the area below the menu
// bar, draws the menu bar and dialogs over the picture and swaps the window's buffers.

namespace gfx {

class GlPresentTarget {
public:
    virtual ~GlPresentTarget() = default;
    // The window area below the menu bar, in GL window coordinates (origin bottom-left).
    virtual void GetViewport(int* x, int* y, int* w, int* h) = 0;
    // Whether the picture, shown at w x h, is drawn with nearest filtering (else linear): by
    // default only at its own size.
    virtual bool NearestFilter(int w, int h) {
        (void)w;
        (void)h;
        return false;
    }
    // Menu bar and dialogs, drawn at window size into the default framebuffer.
    virtual void DrawOverlay() = 0;
    virtual void Swap() = 0;
    // Asked at each present: whether the window must be shown again even though the picture is
    // the one shown last (exposed, an open menu, a modal or a capture waiting, input the overlay
    // may answer). A target that cannot tell always says yes.
    virtual bool RepaintRequested() { return true; }
};

}  // namespace gfx
