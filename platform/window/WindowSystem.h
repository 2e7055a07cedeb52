#pragma once

// Windows and the thread's message queue, in the shape of the old windowing API: post, send,
// peek, get, translate and dispatch, with WM_QUIT retrieved once the queue holds nothing else.
// A concrete system (SDL, headless) creates the windows, turns platform events into messages
// and key state, and runs modal loops.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/window/KeyState.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace wnd {

constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual Window* CreateWindow(const WindowDesc& desc, WindowProc proc) = 0;
    // Sends WM_DESTROY and destroys the window. False when it was already destroyed.
    bool DestroyWindow(Window* window);

    void PostMessage(Window* window, uint32_t message, WParam wParam, LParam lParam);
    LResult SendMessage(Window* window, uint32_t message, WParam wParam, LParam lParam);
    void PostQuitMessage(int exitCode);

    // Takes (remove) or looks at the first waiting message. False when none is waiting.
    bool PeekMessage(Message* message, bool remove);
    // Waits for a message and takes it. False when it is WM_QUIT.
    bool GetMessage(Message* message);
    // Waits until a message may be waiting or `timeoutMs` has passed (kWaitForever: no limit).
    // True when something arrived.
    bool WaitMessage(uint32_t timeoutMs);

    // No character messages are made: the game reads keys through the key state.
    bool TranslateMessage(const Message&) { return false; }
    LResult DispatchMessage(const Message& message);
    // Default handling: WM_CLOSE destroys the window; everything else answers 0.
    LResult DefWindowProc(Window* window, uint32_t message, WParam wParam, LParam lParam);

    // The asynchronous key state of the keyboard this system reads.
    virtual KeySource& Keys() = 0;
    virtual void ShowArrowCursor() {}

    // Runs a modal loop over `owner`: platform events are handled and the owner's last picture is
    // redrawn with `drawFrame` drawing the modal's widgets on top, until `drawFrame` returns
    // false. No message reaches a window procedure meanwhile. False when no modal can be shown.
    virtual bool RunModal(Window* owner, const std::function<bool()>& drawFrame) = 0;

protected:
    // Turns waiting platform events into messages and key state.
    virtual void PumpEvents() = 0;
    // Blocks until a platform event arrives or the time runs out; true when one arrived.
    virtual bool WaitForEvents(uint32_t timeoutMs) = 0;
    // Platform side of destroying a window.
    virtual void DestroyNative(Window* window) = 0;

    bool HasWaitingMessage() const { return !queue_.empty() || quitPosted_; }

private:
    bool TakeMessage(Message* message, bool remove);

    std::deque<Message> queue_;
    bool quitPosted_ = false;
    int quitCode_ = 0;
};

}  // namespace wnd
