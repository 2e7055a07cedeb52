#pragma once

// The application shell: the base of the one application object. It owns the window, the
// graphics interface and device, the message loop with its frame pacing, the fixed per-frame
// sequence (device check, timer, Tick, Render, frame counter, Present), device creation, reset
// and release, and the error message box. The game derives from it and fills in the steps.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Device.h"
#include "platform/window/Platform.h"
#include "shell/AppErrors.h"
#include "shell/DeviceList.h"
#include "shell/FrameTimer.h"

// Command id of the menu item "Exit".
constexpr uint16_t kCommandExit = 40006;
// Resource ids of the window's menu and icon.
constexpr int kMenuResource = 141;
constexpr int kIconResource = 101;
// The window style: visible, caption, system menu, sizing frame, minimize box.
constexpr uint32_t kShellWindowStyle = 0x10CE0000;
constexpr uint32_t kFullScreenWindowStyle = 0x90080000;

class CAppShell {
public:
    explicit CAppShell(wnd::Platform platform);
    virtual ~CAppShell();
    CAppShell(const CAppShell&) = delete;
    CAppShell& operator=(const CAppShell&) = delete;

    // Overridable steps, in slot order.
    virtual gfx::Result ApplyWindowStyle();
    virtual gfx::Result AcceptDevice(const gfx::Caps& caps, uint32_t behaviourFlags, gfx::Format format);
    virtual gfx::Result PrepareScene();
    virtual gfx::Result LoadContent();
    virtual gfx::Result RestoreState();
    virtual gfx::Result Tick();
    virtual gfx::Result Render();
    virtual gfx::Result ReleaseVolatile();
    virtual gfx::Result ReleaseContent();
    virtual gfx::Result Shutdown();
    // Builds the device choice, creates the window with its menu, starts the timer and creates
    // the device (RestoreState and LoadContent included).
    virtual gfx::Result Create();
    // The message loop; returns the exit code carried by WM_QUIT, or 1 when the loop ended
    // because a frame failed or a fatal error was reported, so that a failure never exits 0.
    virtual int32_t Run();
    virtual wnd::LResult HandleMessage(wnd::Window* window, uint32_t message, wnd::WParam wParam, wnd::LParam lParam);
    virtual void Pause(bool pause);

    // Shows the message box for `code` with the outcome's addition, captioned with the window
    // title; a fatal report then closes the window. Returns `code`.
    gfx::Result ReportError(gfx::Result code, ErrorOutcome outcome);

    // What the game, its screens and the tools reach the platform through.
    wnd::WindowSystem& Windows() { return *windows; }
    wnd::KeySource& Keys() { return windows->Keys(); }
    wnd::MessageBoxes& MessageBoxes() { return *boxes; }
    wnd::Window* GetWindow() const { return window; }
    gfx::Device* GetDevice() const { return device.get(); }
    int32_t FrameCounter() const { return frameCounter; }
    bool IsReady() const { return ready; }
    bool IsActive() const { return active; }

    // Called after every completed frame, once the counter has stepped and the frame is
    // presented (the simulator writes its trace line there).
    void SetFrameObserver(std::function<void()> observer) { frameObserver = std::move(observer); }

protected:
    gfx::Result InitializeDevice();
    gfx::Result ResetDevice();
    gfx::Result ReleaseDevice();
    gfx::Result PresentFrame();

private:
    // The platform the shell runs on; declared first so that it outlives the device and window.
    std::unique_ptr<wnd::WindowSystem> windows;
    std::unique_ptr<wnd::MessageBoxes> boxes;
    std::unique_ptr<wnd::Clock> clock;
    std::function<std::unique_ptr<wnd::GraphicsInterface>()> createGraphics;

    gfx::Result BuildDeviceList();
    void ApplyCursorRule();
    uint32_t MillisecondsUntilNextFrame();

protected:
    CDeviceList deviceList;
    uint32_t currentAdapter = 0;
    bool windowed = true;
    bool ready = false;
    bool active = false;
    bool frameMoving = true;
    // Set when a fatal error was reported or a frame failed: the process must not exit 0.
    bool failed = false;
    wnd::PresentParameters presentParameters{};
    wnd::Window* window = nullptr;
    wnd::Window* focusWindow = nullptr;
    std::shared_ptr<wnd::Menu> savedMenu;
    std::unique_ptr<wnd::GraphicsInterface> graphics;
    std::unique_ptr<gfx::Device> device;
    gfx::Caps deviceCaps{};
    gfx::SurfaceDesc backBufferDesc{};
    uint32_t behaviourFlags = 0;
    uint32_t savedWindowStyle = 0;
    wnd::Rect windowRect{};
    wnd::Rect clientRect{};
    int32_t frameCounter = 0;
    std::string windowTitle = "D3D8 Application";
    bool useDepthBuffer = false;
    uint32_t minDepthBits = 16;
    uint32_t minStencilBits = 0;
    uint32_t clientWidth = 480;
    uint32_t clientHeight = 360;
    bool showCursorWhenFullscreen = false;
    bool clipCursorWhenFullscreen = true;

    // One application per process: the pause count and the time of the last paced frame (in
    // units of 25 ms) live with it.
    int32_t pauseCount = 0;
    float lastFrameTime = 0.0f;
    // A frame is due this long (in units of 25 ms) after the last one; only a replay's fast
    // forward makes it shorter.
    double framePeriod = 1.0;
    CFrameTimer timer;

private:
    std::function<void()> frameObserver;
};
