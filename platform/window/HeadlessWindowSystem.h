#pragma once

// A window system with no display, for the simulator and tests: windows are bookkeeping only,
// keys come from a script, and waiting for events does not wait. With a manual clock, a wait
// moves the clock on by its timeout, so paced loops run at full speed.

#include <functional>
#include <memory>
#include <vector>

#include "platform/window/Clock.h"
#include "platform/window/WindowSystem.h"

namespace wnd {

class HeadlessWindow : public Window {
public:
    HeadlessWindow(const WindowDesc& desc, WindowProc proc)
        : Window(desc, std::move(proc)),
          client_{0, 0, desc.clientWidth, desc.clientHeight},
          window_{0, 0, desc.clientWidth, desc.clientHeight} {}

    Rect GetClientRect() const override { return client_; }
    Rect GetWindowRect() const override { return window_; }
    void SetWindowRect(const Rect& rect) override { window_ = rect; }
    void Show() override { shown = true; }
    void ClipCursor(bool confine) override { cursorClipped = confine; }

    bool shown = false;
    bool cursorClipped = false;

private:
    Rect client_;
    Rect window_;
};

class HeadlessWindowSystem : public WindowSystem {
public:
    explicit HeadlessWindowSystem(ManualClock* clock = nullptr) : clock_(clock) {}

    Window* CreateWindow(const WindowDesc& desc, WindowProc proc) override;
    KeySource& Keys() override { return keys; }
    bool RunModal(Window* owner, const std::function<bool()>& drawFrame) override;

    // Called instead of the default when the loop waits: the default moves the manual clock on by
    // the timeout, and ends a wait without limit on an empty queue with WM_QUIT (exit code 1),
    // since no event can ever arrive.
    std::function<void(uint32_t timeoutMs)> onWait;
    // Runs a modal in place of a display; by default no modal can be shown.
    std::function<bool(Window* owner, const std::function<bool()>& drawFrame)> onModal;

    ScriptedKeySource keys;
    const std::vector<std::unique_ptr<HeadlessWindow>>& Windows() const { return windows_; }

protected:
    void PumpEvents() override {}
    bool WaitForEvents(uint32_t timeoutMs) override;
    void DestroyNative(Window*) override {}

private:
    ManualClock* clock_;
    std::vector<std::unique_ptr<HeadlessWindow>> windows_;
};

}  // namespace wnd
