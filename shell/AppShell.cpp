/*
 * Carries an application from device selection to exit. Create builds the device list, the window
 * and the device; Run then handles messages and, when the queue is empty and a frame is due, calls
 * PresentFrame, which runs Tick and Render and presents. `ready` says that a device is set up,
 * `active` that frames may run, and `failed` turns the exit code into 1. RestoreState and
 * ReleaseVolatile pair up around a device reset, while LoadContent and ReleaseContent belong to
 * the device's whole life. Normal and fatal ends both go through WM_CLOSE, whose handler releases
 * the device before the window.
 */
#include "shell/AppShell.h"

#include <cmath>
#include <stdexcept>

using gfx::Failed;
using gfx::Result;

CAppShell::CAppShell(wnd::Platform platform)
    : windows(std::move(platform.windows)),
      boxes(std::move(platform.boxes)),
      clock(std::move(platform.clock)),
      createGraphics(std::move(platform.createGraphics)),
      timer(*clock) {
    if (!windows || !boxes || !clock) throw std::invalid_argument("CAppShell: incomplete platform");
}

CAppShell::~CAppShell() {
    // The handler set in Create captures `this`, so the window must not keep it once the shell is
    // gone.
    if (window) window->SetRepaintHandler(nullptr);
}

Result CAppShell::ApplyWindowStyle() {
    if (window == nullptr) return gfx::kOk;
    if (windowed) {
        window->SetStyle(savedWindowStyle);
        if (savedMenu) {
            window->SetMenu(savedMenu);
            savedMenu = nullptr;
        }
    } else {
        window->SetStyle(kFullScreenWindowStyle);
        // Saved only when there is a menu: a second full-screen call finds none and must not
        // overwrite the one waiting to be put back.
        if (window->GetMenu()) savedMenu = window->GetMenu();
        window->SetMenu(nullptr);
    }
    return gfx::kOk;
}

// Defaults of the hooks called below: they succeed without doing anything, and AcceptDevice turns
// no device or format down.
Result CAppShell::AcceptDevice(const gfx::Caps&, uint32_t, gfx::Format) { return gfx::kOk; }
Result CAppShell::PrepareScene() { return gfx::kOk; }
Result CAppShell::LoadContent() { return gfx::kOk; }
Result CAppShell::RestoreState() { return gfx::kOk; }
Result CAppShell::Tick() { return gfx::kOk; }
Result CAppShell::Render() { return gfx::kOk; }
Result CAppShell::ReleaseVolatile() { return gfx::kOk; }
Result CAppShell::ReleaseContent() { return gfx::kOk; }
Result CAppShell::Shutdown() { return gfx::kOk; }

Result CAppShell::BuildDeviceList() {
    const AcceptDeviceFn accept = [this](const gfx::Caps& caps, uint32_t behaviour, gfx::Format format) {
        return AcceptDevice(caps, behaviour, format);
    };
    const CDeviceList::BuildResult built =
        deviceList.Build(graphics->Adapters(), {useDepthBuffer, minDepthBits, minStencilBits}, accept);
    if (Failed(built.code)) return built.code;
    currentAdapter = deviceList.CurrentAdapterIndex();
    // A reference reason is no failure: the list is usable, and the user is told why the slower
    // device was chosen.
    if (built.referenceReason != gfx::kOk) ReportError(built.referenceReason, ErrorOutcome::SwitchingToReference);
    return gfx::kOk;
}

Result CAppShell::Create() {
    // An empty createGraphics is reported like a factory that returns nothing.
    graphics = createGraphics ? createGraphics() : nullptr;
    if (!graphics) return ReportError(kErrNoGraphicsInterface, ErrorOutcome::Fatal);

    Result r = BuildDeviceList();
    if (Failed(r)) {
        // On the failure paths here graphics is dropped before the report, because a fatal report
        // also closes the window if there is one.
        graphics.reset();
        return ReportError(r, ErrorOutcome::Fatal);
    }

    if (window == nullptr) {
        wnd::WindowDesc desc;
        desc.title = windowTitle;
        desc.style = kShellWindowStyle;
        desc.clientWidth = static_cast<int32_t>(clientWidth);
        desc.clientHeight = static_cast<int32_t>(clientHeight);
        desc.iconResource = kIconResource;
        desc.menu = wnd::LoadMenuResource(kMenuResource);
        window = windows->CreateWindow(desc, [this](wnd::Window* w, uint32_t m, wnd::WParam wp, wnd::LParam lp) {
            return HandleMessage(w, m, wp, lp);
        });
        if (window == nullptr) {
            graphics.reset();
            return ReportError(gfx::kFail, ErrorOutcome::Fatal);
        }
        // Modal loops redraw the last picture through the device's present.
        window->SetRepaintHandler([this] {
            if (device) device->Present();
        });
    }
    if (focusWindow == nullptr) focusWindow = window;
    // Style and rectangles are read before InitializeDevice, which puts this style back in
    // windowed mode and sizes the back buffer from clientRect.
    savedWindowStyle = window->GetStyle();
    windowRect = window->GetWindowRect();
    clientRect = window->GetClientRect();

    timer.Query(TIMER_START);

    if (Failed(r = PrepareScene())) {
        graphics.reset();
        return ReportError(r, ErrorOutcome::Fatal);
    }
    if (Failed(r = InitializeDevice())) {
        graphics.reset();
        return ReportError(r, ErrorOutcome::Fatal);
    }
    active = true;
    return gfx::kOk;
}

void CAppShell::ApplyCursorRule() {
    if (!clipCursorWhenFullscreen || window == nullptr) return;
    window->ClipCursor(!windowed);
}

// Creates the device from the device list's current choice and runs the first RestoreState and
// LoadContent. `ready` is set after both succeed, so Run draws nothing with a half-loaded device.
Result CAppShell::InitializeDevice() {
    currentAdapter = deviceList.CurrentAdapterIndex();
    const CDeviceList::Adapter& adapter = deviceList.CurrentAdapter();
    const CDeviceList::Device& deviceInfo = deviceList.CurrentDevice();
    const CDeviceList::Mode& mode = deviceList.CurrentMode();
    windowed = deviceList.Windowed();
    ApplyWindowStyle();

    presentParameters = {};
    presentParameters.windowed = windowed;
    presentParameters.backBufferCount = 1;
    presentParameters.multiSampleType =
        windowed ? deviceInfo.windowedMultiSampleType : deviceInfo.fullScreenMultiSampleType;
    presentParameters.swapEffect = wnd::SwapEffect::Discard;
    presentParameters.enableAutoDepthStencil = useDepthBuffer;
    presentParameters.autoDepthStencilFormat = mode.depthStencilFormat;
    presentParameters.deviceWindow = window;
    // In a window the back buffer matches the client area and the desktop's format; full screen
    // takes size and format from the chosen mode.
    if (windowed) {
        presentParameters.backBufferWidth = static_cast<uint32_t>(clientRect.Width());
        presentParameters.backBufferHeight = static_cast<uint32_t>(clientRect.Height());
        presentParameters.backBufferFormat = adapter.desktopMode.format;
    } else {
        presentParameters.backBufferWidth = mode.width;
        presentParameters.backBufferHeight = mode.height;
        presentParameters.backBufferFormat = mode.format;
    }

    if (deviceInfo.caps.primitiveMiscCaps & gfx::kPmiscCapsNullReference)
        ReportError(kErrNullRefDevice, ErrorOutcome::Plain);

    const gfx::DeviceType type = deviceInfo.type;
    Result r = graphics->CreateDevice(adapter.ordinal, type, focusWindow, mode.behavior, presentParameters, &device);
    // Success without a device is treated as a failure, since the code below uses the pointer
    // unchecked.
    if (!Failed(r) && !device) r = gfx::kFail;
    if (!Failed(r)) {
        if (windowed) {
            window->SetWindowRect(windowRect);
            window->Show();
        }
        device->GetDeviceCaps(&deviceCaps);
        behaviourFlags = mode.behavior;
        device->GetBackBufferDesc(&backBufferDesc);
        ApplyCursorRule();

        r = RestoreState();
        if (!Failed(r)) r = LoadContent();
        if (!Failed(r)) {
            ready = true;
            return gfx::kOk;
        }
        // Both releases run even if RestoreState failed and LoadContent was never called, so an
        // application's hooks must cope with content that was not loaded.
        ReleaseVolatile();
        ReleaseContent();
        window->ReleaseDeviceObjects();
        device.reset();
    }

    // A hardware device that cannot be created or initialised falls back to the reference one.
    if (type == gfx::DeviceHal && deviceList.SelectReferenceDevice()) {
        window->SetWindowRect(windowRect);
        ApplyWindowStyle();
        ReportError(r, ErrorOutcome::SwitchingToReference);
        // The retry has the reference device selected, so `type` is no longer DeviceHal and a
        // second failure is returned instead of tried again.
        return InitializeDevice();
    }
    return r;
}

// Volatile resources go before the reset and come back after it; content is left alone. If
// ReleaseVolatile fails, the device is not reset.
Result CAppShell::ResetDevice() {
    Result r = ReleaseVolatile();
    if (Failed(r)) return r;
    // The device keeps the present parameters it was created with.
    if (Failed(r = device->Reset())) return r;
    device->GetBackBufferDesc(&backBufferDesc);
    ApplyCursorRule();
    return RestoreState();
}

Result CAppShell::ReleaseDevice() {
    // With `ready` cleared, Run stops drawing and blocks for messages until the quit message
    // arrives.
    ready = false;
    active = false;
    if (device) {
        ReleaseVolatile();
        ReleaseContent();
        if (window) window->ReleaseDeviceObjects();
        device.reset();
        graphics.reset();
    }
    return Shutdown();
}

wnd::LResult CAppShell::HandleMessage(wnd::Window* w, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) {
    switch (message) {
        case wnd::WM_CLOSE:
            // Device objects are released while the window still exists, and the quit message is
            // posted last. The message does not go on to DefWindowProc, as the window is already
            // destroyed here.
            ReleaseDevice();
            if (w) w->DestroyMenu();
            windows->DestroyWindow(w);
            windows->PostQuitMessage(0);
            return 0;
        case wnd::WM_ENTERMENULOOP:
        case wnd::WM_EXITMENULOOP:
            // No frame runs while a drop-down of the menu bar is open, and the frame timer stands.
            Pause(message == wnd::WM_ENTERMENULOOP);
            return 0;
        case wnd::WM_COMMAND:
            if (wnd::LoWord(wParam) == kCommandExit) {
                windows->SendMessage(w, wnd::WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        default: break;
    }
    return windows->DefWindowProc(w, message, wParam, lParam);
}

// Pauses nest, so calls must be paired: after two Pause(true) and one Pause(false) the count is 1
// and frames still stand. The timer stops on the step from 0 to 1 and starts again on the step
// back to 0.
void CAppShell::Pause(bool pause) {
    pauseCount += pause ? 1 : -1;
    active = pauseCount == 0;
    if (pause && pauseCount == 1 && frameMoving) timer.Query(TIMER_STOP);
    if (!pause && pauseCount == 0 && frameMoving) timer.Query(TIMER_START);
}

// Returns `code` so that a caller can report and return in one statement. A fatal report before
// the window exists just sets `failed`; with a window it also starts the close, and `failed` makes
// Run return 1 although the quit message carries 0.
Result CAppShell::ReportError(Result code, ErrorOutcome outcome) {
    boxes->Show(window, ErrorMessage(code, outcome), windowTitle, ErrorIcon(outcome));
    if (outcome == ErrorOutcome::Fatal) failed = true;
    if (outcome == ErrorOutcome::Fatal && window != nullptr) windows->SendMessage(window, wnd::WM_CLOSE, 0, 0);
    return code;
}

uint32_t CAppShell::MillisecondsUntilNextFrame() {
    // The first millisecond at which now - last > framePeriod holds, with now = ms * 0.04.
    const double last = static_cast<double>(lastFrameTime);
    // The loop steps past equality, because Run wants strictly more than framePeriod. With last
    // 100 and framePeriod 1, ceil gives 2525, which is exactly 101, so due becomes 2526; at clock
    // 2510 the wait is 16 ms.
    uint64_t due = static_cast<uint64_t>(std::ceil((last + framePeriod) / 0.04));
    while (static_cast<double>(due) * 0.04 - last <= framePeriod) ++due;
    const uint64_t nowMs = clock->Milliseconds();
    if (due <= nowMs) return 0;
    const uint64_t wait = due - nowMs;
    // The cap of one second costs nothing but an early wake-up: Run finds no frame due and asks
    // again.
    return wait > 1000 ? 1000u : static_cast<uint32_t>(wait);
}

int32_t CAppShell::Run() {
    wnd::Message msg{};
    // No accelerator table is defined, so none is consulted.
    if (windows->PeekMessage(&msg, false) && msg.message == wnd::WM_QUIT)
        return failed ? 1 : static_cast<int32_t>(msg.wParam);

    for (;;) {
        bool got;
        // Without a device there is nothing to draw, so the loop blocks for a message instead of
        // peeking.
        if (ready) {
            got = windows->PeekMessage(&msg, true);
        } else {
            windows->GetMessage(&msg);
            got = true;
        }
        if (got) {
            if (msg.message == wnd::WM_QUIT) break;
            windows->TranslateMessage(msg);
            windows->DispatchMessage(msg);
            // Waiting messages are all handled before a frame is considered.
            continue;
        }

        const double now = static_cast<double>(clock->Milliseconds()) * 0.04;
        if (now - static_cast<double>(lastFrameTime) > framePeriod) {
            if (ready && active && Failed(PresentFrame())) {
                // A frame that ends because the window was closed inside it (the title screen's
                // own loop took the close) is a normal end; any other failure is not.
                if (window != nullptr && window->IsAlive()) {
                    failed = true;
                    windows->SendMessage(window, wnd::WM_CLOSE, 0, 0);
                }
            } else if (ready && !active && window != nullptr && window->WantsRepaint()) {
                // Paused: no frame, but the window still shows what changed over its picture.
                window->Repaint();
            }
            // Moved on even when paused; otherwise the test above would stay true and the loop
            // would spin. The value is rounded to float, and MillisecondsUntilNextFrame starts
            // from the same rounded value, so both agree on the due time.
            lastFrameTime = static_cast<float>(now);
        } else {
            // Sleep until the next frame is due or an event arrives instead of spinning.
            windows->WaitMessage(MillisecondsUntilNextFrame());
        }
    }
    return failed ? 1 : static_cast<int32_t>(msg.wParam);
}

Result CAppShell::PresentFrame() {
    Result r = device->TestCooperativeLevel();
    if (Failed(r)) {
        // A lost device cannot be reset yet: the frame is skipped as a success, and later frames
        // ask again.
        if (r == gfx::kDeviceLost) return gfx::kOk;
        if (r == gfx::kDeviceNotReset) {
            if (windowed) {
                deviceList.RefreshDesktopMode(graphics->Adapters());
                presentParameters.backBufferFormat = deviceList.CurrentAdapter().desktopMode.format;
            }
            // The reset takes the place of this frame; drawing resumes with the next one.
            return ResetDevice();
        }
        return r;
    }

    timer.Query(TIMER_GETAPPTIME);
    const double elapsed = timer.Query(TIMER_GETELAPSEDTIME);
    // No time has passed, so neither Tick nor Render runs and the frame is not counted.
    if (elapsed == 0.0) return gfx::kOk;

    // A failing Tick or Render returns before Present, and Run then closes a window that is still
    // alive.
    if (Failed(r = Tick())) return r;
    if (Failed(r = Render())) return r;
    frameCounter += 1;
    device->Present();
    // Called after Present, so the observer sees frameCounter with this frame included.
    if (frameObserver) frameObserver();
    return gfx::kOk;
}
