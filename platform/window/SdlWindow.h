#pragma once

// A window of the SDL window system: an SDL window made for OpenGL, with a menu bar drawn by
// Dear ImGui above the client area. A GL device presents into it: the back buffer goes into the
// viewport below the menu bar, then the overlay (menu bar, and the widgets of a running modal)
// is drawn over the whole window, then the buffers swap.

#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/graphics/GlPresentTarget.h"
#include "platform/window/PresentScaling.h"
#include "platform/window/Window.h"

struct ImGuiContext;

namespace wnd {

// Fills an icon image of `resourceId` (32-bit ARGB, rows top down); false when there is none.
using IconLoader = std::function<bool(int resourceId, std::vector<uint32_t>* argb, int* width, int* height)>;

class SdlWindow final : public Window, public gfx::GlPresentTarget {
public:
    SdlWindow(const WindowDesc& desc, WindowProc proc, std::function<void(uint16_t)> onCommand,
              const IconLoader& icons);
    ~SdlWindow() override;

    SDL_Window* Sdl() const { return sdl_; }
    void SetCommandHandler(std::function<void(uint16_t)> onCommand) { onCommand_ = std::move(onCommand); }
    uint32_t SdlId() const { return sdlId_; }

    Rect GetClientRect() const override;
    Rect GetWindowRect() const override;
    void SetWindowRect(const Rect& rect) override;
    void Show() override;
    void ClipCursor(bool confine) override;
    void SetDesktopFullscreen(bool on) override;
    bool IsDesktopFullscreen() const override;
    void ShowTitleText(const std::string& text) override;

    // How the back buffer fills the area below the menu bar (aspect kept by default), and the
    // back buffer's size it is placed for.
    void SetScaling(ScalingMode mode) { scaling_ = mode; }
    void SetPictureSize(int width, int height) {
        pictureWidth_ = width;
        pictureHeight_ = height;
    }
    void* NativeHandle() override { return sdl_; }
    gfx::GlPresentTarget* PresentTarget() override { return this; }
    void ReleaseDeviceObjects() override;
    bool CapturePicture(std::vector<uint8_t>* rgba, int* width, int* height) override;

    // Height of the menu bar in window coordinates (0 without a menu).
    int MenuBarHeight() const;

    // Present target for a GL device.
    void GetViewport(int* x, int* y, int* width, int* height) override;
    bool NearestFilter(int width, int height) override;
    void DrawOverlay() override;
    void Swap() override;
    // After input (the overlay may answer it), exposure or a size change, and while a menu is
    // open, a modal runs or a capture waits.
    bool RepaintRequested() override;

    void SetPausedNotice(bool shown) override;
    bool WantsRepaint() const override { return repaintFrames_ > 0 || popupOpen_; }
    // A drop-down of the menu bar was open when the overlay was last drawn.
    bool MenuOpen() const { return popupOpen_; }

    // Feeds an SDL event to the overlay's widgets.
    void ProcessEvent(const SDL_Event& event);

    // While a modal runs, DrawOverlay draws it and keeps its answer.
    void BeginModal(const std::function<bool()>* drawFrame);
    void EndModal();
    bool ModalContinues() const { return modalContinues_; }
    uint64_t OverlayFrames() const { return overlayFrames_; }

protected:
    void OnDestroy() override;

private:
    void DestroyOverlay();

    SDL_Window* sdl_ = nullptr;
    ScalingMode scaling_ = ScalingMode::Aspect;
    int pictureWidth_ = 480, pictureHeight_ = 360;
    uint32_t sdlId_ = 0;
    ImGuiContext* imgui_ = nullptr;
    bool sdlBackendReady_ = false;
    bool glBackendReady_ = false;
    std::function<void(uint16_t)> onCommand_;
    const std::function<bool()>* modal_ = nullptr;
    bool modalContinues_ = false;
    uint64_t overlayFrames_ = 0;
    int repaintFrames_ = 0;   // frames still to be shown after an event
    bool popupOpen_ = false;  // a menu of the bar was open in the last overlay
    bool pausedNotice_ = false;
    // Set while a capture waits for the next swap.
    std::vector<uint8_t>* capture_ = nullptr;
    int captureWidth_ = 0, captureHeight_ = 0;
};

}  // namespace wnd
