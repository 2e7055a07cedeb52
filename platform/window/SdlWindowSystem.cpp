#include "platform/window/SdlWindowSystem.h"

#include <cstdio>

namespace wnd {

SdlWindowSystem::SdlWindowSystem(SdlWindowOptions options) : options_(std::move(options)) {
    // Quit requests (the last window's close box, signals) arrive as SDL_QUIT and become WM_CLOSE.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!videoStarted_) std::fprintf(stderr, "helixmere: cannot start video: %s\n", SDL_GetError());
    if (videoStarted_) pads_ = std::make_unique<SdlGamepads>(keys_.pads);
}

SdlWindowSystem::~SdlWindowSystem() {
    windows_.clear();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window* SdlWindowSystem::CreateWindow(const WindowDesc& desc, WindowProc proc) {
    if (!videoStarted_) return nullptr;
    auto window = std::make_unique<SdlWindow>(desc, std::move(proc), nullptr, icons_);
    if (window->Sdl() == nullptr) {
        std::fprintf(stderr, "helixmere: cannot create the window: %s\n", SDL_GetError());
        return nullptr;
    }
    SdlWindow* raw = window.get();
    windows_.push_back(std::move(window));
    // Menu choices are posted as commands, as a menu does.
    raw->SetCommandHandler([this, raw](uint16_t id) { PostMessage(raw, WM_COMMAND, id, 0); });
    raw->SetScaling(options_.scaling);
    if (options_.fullscreen) raw->SetDesktopFullscreen(true);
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
            if (inModal)
                closeDuringModal_ = true;
            else if (SdlWindow* main = MainWindow())
                PostMessage(main, WM_CLOSE, 0, 0);
            else
                PostQuitMessage(0);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE && target) {
                if (inModal)
                    closeDuringModal_ = true;
                else
                    PostMessage(target, WM_CLOSE, 0, 0);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Key-ups are not seen while another window has the keyboard, nor pad events.
                keys_.keyboard.ReleaseAll();
                if (pads_) pads_->ReleaseAll();
                if (!inModal && target) PostMessage(target, WM_ACTIVATEAPP, 0, 0);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                if (!inModal && target) PostMessage(target, WM_ACTIVATEAPP, 1, 0);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: HandleKey(event.key, target, inModal); break;
        case SDL_CONTROLLERBUTTONDOWN:
            // The pad's Back button is the pause key.
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK && !inModal) {
                if (SdlWindow* main = MainWindow()) PostMessage(main, WM_KEYDOWN, VK_PAUSE, 0);
            }
            if (pads_) pads_->HandleEvent(event);
            break;
        default:
            if (pads_) pads_->HandleEvent(event);
            break;
    }
}

void SdlWindowSystem::HandleKey(const SDL_KeyboardEvent& key, SdlWindow* target, bool inModal) {
    const bool down = key.type == SDL_KEYDOWN;
    const SDL_Keycode sym = key.keysym.sym;
    // Alt+Enter and F11 switch desktop full screen, in modal loops too.
    const bool altEnter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
    if (down && key.repeat == 0 && (altEnter || sym == SDLK_F11) && target) {
        target->SetDesktopFullscreen(!target->IsDesktopFullscreen());
        return;
    }
    if (sym == SDLK_F12 || sym == SDLK_F9) {
        if (down && key.repeat == 0 && !inModal && target)
            PostMessage(target, WM_KEYDOWN, sym == SDLK_F12 ? VK_F12 : VK_F9, 0);
        return;
    }
    const int vk = options_.keys.VirtualKeyOf(sym);
    if (vk == 0) return;
    if (vk == VK_PAUSE) {
        if (down && key.repeat == 0 && !inModal && target) PostMessage(target, WM_KEYDOWN, VK_PAUSE, 0);
        return;
    }
    if (down) {
        // Keys typed into a dialog or an open menu are theirs: the game never sees them go down
        // (it does see a key it held go up).
        if (inModal) return;
        keys_.keyboard.KeyDown(vk);
    } else {
        // The game key stays down while another key bound to it is still held (both Shift keys).
        const Uint8* state = SDL_GetKeyboardState(nullptr);
        bool otherHeld = false;
        for (int32_t code : options_.keys.KeysOf(vk)) {
            const SDL_Scancode scancode = SDL_GetScancodeFromKey(code);
            if (code != sym && scancode != SDL_SCANCODE_UNKNOWN && state[scancode]) otherHeld = true;
        }
        if (!otherHeld) keys_.keyboard.KeyUp(vk);
    }
    if (!inModal && target) PostMessage(target, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WParam>(vk), 0);
}

void SdlWindowSystem::PumpEvents() {
    if (!videoStarted_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event, false);
    // A drop-down opened in the last picture: the menu's modal loop runs until it closes.
    if (!inMenuLoop_) {
        for (const auto& w : windows_)
            if (w->IsAlive() && w->MenuOpen()) RunMenuLoop(w.get());
    }
}

void SdlWindowSystem::RunMenuLoop(SdlWindow* window) {
    inMenuLoop_ = true;
    closeDuringModal_ = false;
    SendMessage(window, WM_ENTERMENULOOP, 0, 0);
    // The picture stays and the menu is drawn over it; the item chosen arrives as a command
    // once the loop has ended.
    while (window->IsAlive() && window->MenuOpen() && window->HasRepaintHandler()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event, true);
        const uint64_t before = window->OverlayFrames();
        window->Repaint();
        if (window->OverlayFrames() == before) break;  // nothing draws the menu
        if (window->MenuOpen()) SDL_WaitEventTimeout(nullptr, 25);
    }
    SendMessage(window, WM_EXITMENULOOP, 0, 0);
    if (closeDuringModal_) PostMessage(window, WM_CLOSE, 0, 0);
    closeDuringModal_ = false;
    inMenuLoop_ = false;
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
