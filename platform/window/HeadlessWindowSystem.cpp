/*
 * Keeps windows as plain records and answers modals and waits through the caller's hooks, or with
 * defaults that don't block.
 */
#include "platform/window/HeadlessWindowSystem.h"

namespace wnd {

Window* HeadlessWindowSystem::CreateWindow(const WindowDesc& desc, WindowProc proc) {
    // Each window is allocated separately, so the returned pointer stays valid when the vector
    // grows.
    windows_.push_back(std::make_unique<HeadlessWindow>(desc, std::move(proc)));
    return windows_.back().get();
}

bool HeadlessWindowSystem::RunModal(Window* owner, const std::function<bool()>& drawFrame) {
    return onModal ? onModal(owner, drawFrame) : false;
}

bool HeadlessWindowSystem::WaitForEvents(uint32_t timeoutMs) {
    if (onWait) {
        onWait(timeoutMs);
        return HasWaitingMessage();
    }
    if (timeoutMs == kWaitForever) {
        if (!HasWaitingMessage()) PostQuitMessage(1);
        return true;
    }
    if (clock_) clock_->AdvanceMilliseconds(timeoutMs);
    return false;
}

}  // namespace wnd
