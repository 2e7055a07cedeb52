#pragma once

// A top-level window: title, style, menu bar and a client area (the part below the menu bar)
// that the back buffer is shown in. Concrete windows (SDL, headless) fill in the platform side;
// the bookkeeping of title, style and menu is shared here. A destroyed window object stays valid
// until its window system goes, so a second destroy is harmless.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/Menu.h"
#include "platform/window/Messages.h"

namespace gfx {
class GlPresentTarget;
}

namespace wnd {

// Window styles, with the old windowing API's values.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;

struct WindowDesc {
    std::string title;
    uint32_t style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    int32_t clientWidth = 480;
    int32_t clientHeight = 360;
    int iconResource = 0;  // 0: no icon
    std::shared_ptr<Menu> menu;
};

class Window {
public:
    explicit Window(const WindowDesc& desc, WindowProc proc)
        : title_(desc.title), style_(desc.style), menu_(desc.menu), proc_(std::move(proc)) {}
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool IsAlive() const { return alive_; }
    const std::string& Title() const { return title_; }
    // Shows `text` in the title bar for now; Title() keeps the window's own title.
    virtual void ShowTitleText(const std::string& text) { (void)text; }
    const WindowProc& Procedure() const { return proc_; }

    uint32_t GetStyle() const { return style_; }
    virtual void SetStyle(uint32_t style) { style_ = style; }

    const std::shared_ptr<Menu>& GetMenu() const { return menu_; }
    virtual void SetMenu(std::shared_ptr<Menu> menu) { menu_ = std::move(menu); }
    // Detaches and destroys the window's menu.
    void DestroyMenu() { SetMenu(nullptr); }
    // Enables or grays a menu item by command id; the previous state, or -1 when there is none.
    int32_t EnableMenuItem(uint16_t id, uint32_t flags) { return menu_ ? menu_->EnableItem(id, flags) : -1; }

    // The client area below the menu bar, at the origin.
    virtual Rect GetClientRect() const = 0;
    // The window's place and outer size on the screen.
    virtual Rect GetWindowRect() const = 0;
    virtual void SetWindowRect(const Rect& rect) = 0;
    virtual void Show() = 0;
    // Confines the cursor to the window, or releases it.
    virtual void ClipCursor(bool confine) = 0;
    // Desktop full screen (the window covers its display, the menu bar stays at the top), or back
    // to the window it was; and whether it is on.
    virtual void SetDesktopFullscreen(bool on) { (void)on; }
    virtual bool IsDesktopFullscreen() const { return false; }

    // For the graphics layer: the native window (an SDL_Window*), or nullptr for a window with no
    // surface; and the target a GL device presents into, or nullptr.
    virtual void* NativeHandle() { return nullptr; }
    virtual gfx::GlPresentTarget* PresentTarget() { return nullptr; }

    // The device that draws this window is about to go: free what the window made with it
    // (the overlay's GL objects), while its context still exists.
    virtual void ReleaseDeviceObjects() {}

    // Redraws the window and reads the picture shown (top-down RGBA rows, menu bar included).
    // False when the window has no picture of its own (no surface, or nothing draws it).
    virtual bool CapturePicture(std::vector<uint8_t>* rgba, int* width, int* height) {
        (void)rgba;
        (void)width;
        (void)height;
        return false;
    }

    // A small "PAUSED" notice over the picture, drawn by the window (the picture itself, which
    // the game draws, does not change), or none.
    virtual void SetPausedNotice(bool shown) { (void)shown; }
    // Whether the window has something new to show although no frame is drawn (a notice, input
    // its menu bar answers): who holds the frames back redraws it then.
    virtual bool WantsRepaint() const { return false; }

    // What redraws the window's last picture (the device's present); modal loops call it.
    void SetRepaintHandler(std::function<void()> repaint) { repaint_ = std::move(repaint); }
    bool HasRepaintHandler() const { return static_cast<bool>(repaint_); }
    void Repaint() {
        if (repaint_) repaint_();
    }

    // Called once by the window system when the window is destroyed.
    void MarkDestroyed() {
        if (!alive_) return;
        alive_ = false;
        repaint_ = nullptr;
        OnDestroy();
    }

protected:
    virtual void OnDestroy() {}

private:
    std::string title_;
    uint32_t style_;
    std::shared_ptr<Menu> menu_;
    WindowProc proc_;
    std::function<void()> repaint_;
    bool alive_ = true;
};

}  // namespace wnd
