#pragma once

// The window system over SDL: SDL windows with ImGui menu bars, SDL events turned into messages
// (the close box and quit requests into WM_CLOSE, menu choices into WM_COMMAND, keys into
// WM_KEYDOWN / WM_KEYUP and the asynchronous key state), waiting on SDL's event queue with a
// timeout, and modal loops that redraw the owner with the modal's widgets on top (a dialog's, or
// an open drop-down of the menu bar). Gamepads feed the same key state as the keyboard. Alt+Enter
// and F11 switch a window to desktop full screen and back; F12 and the pause key (the pad's Back
// button too) arrive as WM_KEYDOWN; the focus coming and going as WM_ACTIVATEAPP.

#include <memory>
#include <vector>

#include "platform/window/KeyBindings.h"
#include "platform/window/SdlGamepads.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/WindowSystem.h"

namespace wnd {

struct SdlWindowOptions {
    KeyBindings keys = KeyBindings::Defaults();
    ScalingMode scaling = ScalingMode::Aspect;
    bool fullscreen = false;  // windows start in desktop full screen
    // The keys the game reads are sampled once per frame through FrameKeys() (whoever runs the
    // frames calls Sample) instead of read live.
    bool sampleKeysPerFrame = false;
};

class SdlWindowSystem final : public WindowSystem {
public:
    explicit SdlWindowSystem(SdlWindowOptions options = {});
    ~SdlWindowSystem() override;

    Window* CreateWindow(const WindowDesc& desc, WindowProc proc) override;
    KeySource& Keys() override { return options_.sampleKeysPerFrame ? static_cast<KeySource&>(frameKeys_) : keys_; }
    FrameKeySource& FrameKeys() { return frameKeys_; }
    void ShowArrowCursor() override;
    bool RunModal(Window* owner, const std::function<bool()>& drawFrame) override;

    // Where window icons come from (resource id to image).
    void SetIconLoader(IconLoader icons) { icons_ = std::move(icons); }

protected:
    void PumpEvents() override;
    bool WaitForEvents(uint32_t timeoutMs) override;
    void DestroyNative(Window* window) override;

private:
    void HandleEvent(const SDL_Event& event, bool inModal);
    void HandleKey(const SDL_KeyboardEvent& key, SdlWindow* target, bool inModal);
    SdlWindow* FindWindow(uint32_t sdlId) const;
    SdlWindow* MainWindow() const;
    // The menu bar's modal loop: WM_ENTERMENULOOP, the window redrawn with the open drop-down until
    // it closes (no message reaches a window procedure, keys do not reach the game), then
    // WM_EXITMENULOOP.
    void RunMenuLoop(SdlWindow* window);

    bool videoStarted_ = false;
    std::vector<std::unique_ptr<SdlWindow>> windows_;
    SdlWindowOptions options_;
    DeviceKeySource keys_;
    FrameKeySource frameKeys_{keys_};
    std::unique_ptr<SdlGamepads> pads_;
    IconLoader icons_;
    bool closeDuringModal_ = false;
    bool inMenuLoop_ = false;
};

}  // namespace wnd
