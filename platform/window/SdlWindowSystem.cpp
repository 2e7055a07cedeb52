#include "platform/window/SdlWindowSystem.h"

#include <cstdio>

namespace wnd {
namespace {

int VirtualKeyOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_SPACE: return VK_SPACE;
    default: return 0;
    }
}

}  // namespace

SdlWindowSystem::SdlWindowSystem() {
    // Quit requests (the last window's close box, signals) arrive as SDL_QUIT and become WM_CLOSE.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!videoStarted_) std::fprintf(stderr, "helixmere: cannot start video: %s\n", SDL_GetError());
}

SdlWindowSystem::~SdlWindowSystem() {
    windows_.clear();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window* SdlWindowSystem::CreateWindow(const WindowDesc& desc, WindowProc proc) {
    if (!videoStarted_) return nullptr;
    auto window = std::make_unique<SdlWindow>(
        desc, std::move(proc), nullptr, icons_);
    if (window->Sdl() == nullptr) {
        std::fprintf(stderr, "helixmere: cannot create the window: %s\n", SDL_GetError());
        return nullptr;
    }
    SdlWindow* raw = window.get();
    windows_.push_back(std::move(window));
    // Menu choices are posted as commands, as a menu does.
    raw->SetCommandHandler([this, raw](uint16_t id) { PostMessage(raw, WM_COMMAND, id, 0); });
    return raw;
}

void SdlWindowSystem::DestroyNative(Window* window) {
    // The SDL window and its overlay go with MarkDestroyed; the object stays until the system goes.
    (void)window;
}

SdlWindow* SdlWindowSystem::FindWindow(uint32_t sdlId) const {
    for (const auto& w : windows_)
        if (w->IsAlive() && w->SdlId() == sdlId) return w.get();
    return nullptr;
}

SdlWindow* SdlWindowSystem::MainWindow() const {
    for (const auto& w : windows_)
        if (w->IsAlive()) return w.get();
    return nullptr;
}

void SdlWindowSystem::HandleEvent(const SDL_Event& event, bool inModal) {
    uint32_t windowId = 0;
    switch (event.type) {
    case SDL_WINDOWEVENT: windowId = event.window.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: windowId = event.key.windowID; break;
    case SDL_TEXTINPUT: windowId = event.text.windowID; break;
    case SDL_MOUSEMOTION: windowId = event.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: windowId = event.button.windowID; break;
    case SDL_MOUSEWHEEL: windowId = event.wheel.windowID; break;
    default: break;
    }
    SdlWindow* target = windowId != 0 ? FindWindow(windowId) : MainWindow();
    if (target) target->ProcessEvent(event);

    switch (event.type) {
    case SDL_QUIT:
        if (inModal) closeDuringModal_ = true;
        else if (SdlWindow* main = MainWindow()) PostMessage(main, WM_CLOSE, 0, 0);
        else PostQuitMessage(0);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE && target) {
            if (inModal) closeDuringModal_ = true;
            else PostMessage(target, WM_CLOSE, 0, 0);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Key-ups are not seen while another window has the keyboard.
            keys_.table.ReleaseAll();
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int vk = VirtualKeyOf(event.key.keysym.sym);
        if (vk == 0) break;
        if (event.type == SDL_KEYDOWN) {
            keys_.table.KeyDown(vk);
        } else {
            const Uint8* state = SDL_GetKeyboardState(nullptr);
            const bool otherShift = vk == VK_SHIFT && (state[SDL_SCANCODE_LSHIFT] || state[SDL_SCANCODE_RSHIFT]);
            if (!otherShift) keys_.table.KeyUp(vk);
        }
        if (!inModal && target)
            PostMessage(target, event.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<WParam>(vk), 0);
        break;
    }
    default:
        break;
    }
}

void SdlWindowSystem::PumpEvents() {
    if (!videoStarted_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event, false);
}

bool SdlWindowSystem::WaitForEvents(uint32_t timeoutMs) {
    if (!videoStarted_) return false;
    if (timeoutMs == kWaitForever) return SDL_WaitEvent(nullptr) == 1;
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)) == 1;
}

void SdlWindowSystem::ShowArrowCursor() {
    // Loops call this every pass; each SDL call would send the X server a request.
    SDL_Cursor* arrow = SDL_GetDefaultCursor();
    if (SDL_GetCursor() != arrow) SDL_SetCursor(arrow);
    if (SDL_ShowCursor(SDL_QUERY) != SDL_ENABLE) SDL_ShowCursor(SDL_ENABLE);
}

bool SdlWindowSystem::RunModal(Window* owner, const std::function<bool()>& drawFrame) {
    SdlWindow* window = nullptr;
    for (const auto& w : windows_)
        if (w.get() == owner && w->IsAlive()) window = w.get();
    if (window == nullptr || !window->HasRepaintHandler()) return false;

    closeDuringModal_ = false;
    window->BeginModal(&drawFrame);
    bool shown = true;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event, true);
        const uint64_t before = window->OverlayFrames();
        window->Repaint();
        if (window->OverlayFrames() == before) {
            shown = false;  // nothing draws this window's overlay
            break;
        }
        if (!window->ModalContinues()) break;
        SDL_WaitEventTimeout(nullptr, 25);
    }
    window->EndModal();
    // The owner is disabled while the modal runs; a close asked for meanwhile comes afterwards.
    if (closeDuringModal_) PostMessage(window, WM_CLOSE, 0, 0);
    closeDuringModal_ = false;
    return shown;
}

}  // namespace wnd
