#pragma once

// Modal dialogs drawn with Dear ImGui over a window's last picture: the runner knows no dialog,
// it gives each frame the owner's client area to draw into, lets an observer see every drawn
// frame and can read the window's picture back once a frame is drawn.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/WindowSystem.h"

namespace wnd {

// The owner's client area in overlay coordinates.
struct OverlayArea {
    float x = 0, y = 0, width = 0, height = 0;
};

class OverlayModal {
public:
    OverlayModal(WindowSystem& windows, Window* owner) : windows_(windows), owner_(owner) {}

    // Runs `draw` once a frame until it returns false. False when no modal can be shown over the
    // owner (no window, or nothing draws it).
    bool Run(const std::function<bool(const OverlayArea&)>& draw);

    // Called after every frame in which the dialog is still open.
    void SetFrameObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    // From the frame observer: reads the window's picture once this frame is drawn (top-down
    // RGBA rows) and hands it to `done`.
    using PictureHandler = std::function<void(const std::vector<uint8_t>& rgba, int width, int height)>;
    void CaptureThisFrame(PictureHandler done) { capture_ = std::move(done); }

    Window* Owner() const { return owner_; }

private:
    OverlayArea ClientArea() const;
    static void ReadPicture(const void* list, const void* command);

    WindowSystem& windows_;
    Window* owner_;
    std::function<void()> observer_;
    PictureHandler capture_;
};

// A box with the text and one default "OK" button, centred over the area; Enter and Escape
// press OK. `focus` takes the keyboard focus (on the box's first frame). True once pressed.
bool DrawOkBox(const std::string& text, const std::string& caption, bool focus, const OverlayArea& area);

}  // namespace wnd
