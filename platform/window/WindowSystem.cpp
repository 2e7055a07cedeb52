/*
 * Keeps posted messages in arrival order, with the quit request held apart as a flag, and carries
 * out the destruction of windows. Posted messages wait until a caller takes them and passes them
 * to DispatchMessage, whereas SendMessage runs the window procedure at once. The public calls that
 * look for messages pump platform events first, so new input is queued before the queue is
 * examined.
 */
#include "platform/window/WindowSystem.h"

namespace wnd {

bool WindowSystem::DestroyWindow(Window* window) {
    if (window == nullptr || !window->IsAlive()) return false;
    // The procedure must hear this while the window is alive: after MarkDestroyed, SendMessage
    // would drop it.
    SendMessage(window, WM_DESTROY, 0, 0);
    DestroyNative(window);
    window->MarkDestroyed();
    return true;
}

void WindowSystem::PostMessage(Window* window, uint32_t message, WParam wParam, LParam lParam) {
    queue_.push_back({window, message, wParam, lParam});
}

LResult WindowSystem::SendMessage(Window* window, uint32_t message, WParam wParam, LParam lParam) {
    // Messages still queued for a window destroyed in the meantime end here.
    if (window == nullptr || !window->IsAlive() || !window->Procedure()) return 0;
    return window->Procedure()(window, message, wParam, lParam);
}

void WindowSystem::PostQuitMessage(int exitCode) {
    // Being a flag, a quit lets messages posted after it come out first.
    quitPosted_ = true;
    quitCode_ = exitCode;
}

bool WindowSystem::TakeMessage(Message* message, bool remove) {
    if (!queue_.empty()) {
        *message = queue_.front();
        if (remove) queue_.pop_front();
        return true;
    }
    if (quitPosted_) {
        *message = {nullptr, WM_QUIT, static_cast<WParam>(static_cast<intptr_t>(quitCode_)), 0};
        if (remove) quitPosted_ = false;
        return true;
    }
    return false;
}

bool WindowSystem::PeekMessage(Message* message, bool remove) {
    PumpEvents();
    return TakeMessage(message, remove);
}

bool WindowSystem::GetMessage(Message* message) {
    for (;;) {
        PumpEvents();
        if (TakeMessage(message, true)) return message->message != WM_QUIT;
        WaitForEvents(kWaitForever);
    }
}

bool WindowSystem::WaitMessage(uint32_t timeoutMs) {
    PumpEvents();
    if (HasWaitingMessage()) return true;
    const bool arrived = WaitForEvents(timeoutMs);
    // Waiting makes no messages itself, so what arrived is converted here.
    PumpEvents();
    return arrived || HasWaitingMessage();
}

LResult WindowSystem::DispatchMessage(const Message& message) {
    if (message.window == nullptr) return 0;
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

LResult WindowSystem::DefWindowProc(Window* window, uint32_t message, WParam, LParam) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

}  // namespace wnd
