#pragma once

// The window system over SDL: SDL windows with ImGui menu bars, SDL events turned into messages
// (the close box and quit requests into WM_CLOSE, menu choices into WM_COMMAND, keys into
// WM_KEYDOWN / WM_KEYUP and the asynchronous key state), waiting on SDL's event queue with a
// timeout, and modal loops that redraw the owner with the modal's widgets on top.

#include <memory>
#include <vector>

#include "platform/window/SdlWindow.h"
#include "platform/window/WindowSystem.h"

namespace wnd {

class SdlKeySource final : public KeySource {
public:
    uint16_t GetAsyncKeyState(int virtualKey) override { return table.Query(virtualKey); }
    KeyStateTable table;
};

class SdlWindowSystem final : public WindowSystem {
public:
    SdlWindowSystem();
    ~SdlWindowSystem() override;

    Window* CreateWindow(const WindowDesc& desc, WindowProc proc) override;
    KeySource& Keys() override { return keys_; }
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
    SdlWindow* FindWindow(uint32_t sdlId) const;
    SdlWindow* MainWindow() const;

    bool videoStarted_ = false;
    std::vector<std::unique_ptr<SdlWindow>> windows_;
    SdlKeySource keys_;
    IconLoader icons_;
    bool closeDuringModal_ = false;
};

}  // namespace wnd
