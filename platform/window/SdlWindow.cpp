/*
 * Runs one SDL window with its own ImGui context and lets a GL device present into it. In a frame,
 * GetViewport places the picture, DrawOverlay adds the menu bar, paused notice and modal, and Swap
 * shows the result, first copying it if a capture waits. Methods that use ImGui make this window's
 * context current and then put back the previous one. The overlay's GL part starts at the first
 * DrawOverlay, and again after ReleaseDeviceObjects.
 */
#include "platform/window/SdlWindow.h"

#include <epoxy/gl.h>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/window/MenuBar.h"
#include "platform/window/OverlayFont.h"

namespace wnd {
namespace {

void LoadOverlayFont(ImGuiIO& io) {
    const std::string file = FindOverlayFontFile();
    ImFontConfig config;
    // No oversampling keeps the font texture small despite the large Japanese glyph range.
    config.OversampleH = 1;
    config.OversampleV = 1;
    if (!file.empty() && io.Fonts->AddFontFromFileTTF(file.c_str(), kOverlayFontPixels, &config,
                                                      io.Fonts->GetGlyphRangesJapanese()) != nullptr)
        return;
    std::fprintf(stderr,
                 "helixmere: no Japanese font found (install fonts-ipafont-gothic); "
                 "dialog texts may not show\n");
    config.SizePixels = kOverlayFontPixels;
    io.Fonts->AddFontDefault(&config);
}

void SetIcon(SDL_Window* window, int resourceId, const IconLoader& icons) {
    if (resourceId == 0 || !icons) return;
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    if (!icons(resourceId, &argb, &w, &h) || w <= 0 || h <= 0 ||
        argb.size() < static_cast<size_t>(w) * static_cast<size_t>(h))
        return;
    // The surface borrows argb's memory, so the vector must outlive it. SDL makes its own copy of
    // the icon, which allows freeing the surface straight after.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// "PAUSED" in a small box at the middle of the client area, over the picture.
void DrawPausedNotice(float top) {
    const ImGuiViewport* view = ImGui::GetMainViewport();
    // Centres in the area below the bar: with a height of 386 and a top of 26, y is 26 + 360 / 2 =
    // 206. The 0.5 pivot below puts the notice's middle on that point.
    const ImVec2 centre(view->Pos.x + view->Size.x * 0.5f, view->Pos.y + top + (view->Size.y - top) * 0.5f);
    ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(0.8f);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("##paused", nullptr, kFlags)) ImGui::TextUnformatted("PAUSED");
    ImGui::End();
}

// One line of text plus the padding above and below it. The style is read from the current ImGui
// context, so callers must set that first.
int MenuBarPixels() { return static_cast<int>(kOverlayFontPixels + 2.0f * ImGui::GetStyle().FramePadding.y); }

}  // namespace

SdlWindow::SdlWindow(const WindowDesc& desc, WindowProc proc, std::function<void(uint16_t)> onCommand,
                     const IconLoader& icons)
    : Window(desc, std::move(proc)), onCommand_(std::move(onCommand)) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    // Null file names stop ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    LoadOverlayFont(io);

    // The bar is added to the requested height so that the client area keeps its full size: 360
    // rows under a 26 pixel bar make a window 386 high.
    const int barHeight = desc.menu ? MenuBarPixels() : 0;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (desc.style & WS_VISIBLE)
        flags |= SDL_WINDOW_SHOWN;
    else
        flags |= SDL_WINDOW_HIDDEN;
    sdl_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, desc.clientWidth,
                            desc.clientHeight + barHeight, flags);
    // If creation failed, sdl_ stays null and the overlay's SDL part is not started; the other
    // methods test for this.
    if (sdl_ != nullptr) {
        sdlId_ = SDL_GetWindowID(sdl_);
        SetIcon(sdl_, desc.iconResource, icons);
        sdlBackendReady_ = ImGui_ImplSDL2_InitForOpenGL(sdl_, nullptr);
    }
    ImGui::SetCurrentContext(previous ? previous : imgui_);
}

SdlWindow::~SdlWindow() { DestroyOverlay(); }

// Reached from both OnDestroy and the destructor; the null imgui_ makes the second call do
// nothing. The order matters: the backends shut down while their context exists, and the window
// goes last. Shutting down the GL part deletes GL objects, so their GL context must still be
// current.
void SdlWindow::DestroyOverlay() {
    if (imgui_ == nullptr) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    if (glBackendReady_) ImGui_ImplOpenGL3_Shutdown();
    glBackendReady_ = false;
    if (sdlBackendReady_) ImGui_ImplSDL2_Shutdown();
    sdlBackendReady_ = false;
    ImGui::DestroyContext(imgui_);
    // A context that was just destroyed must not be made current again.
    ImGui::SetCurrentContext(previous == imgui_ ? nullptr : previous);
    imgui_ = nullptr;
    if (sdl_ != nullptr) SDL_DestroyWindow(sdl_);
    sdl_ = nullptr;
}

void SdlWindow::OnDestroy() { DestroyOverlay(); }

int SdlWindow::MenuBarHeight() const {
    if (!GetMenu() || imgui_ == nullptr) return 0;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    const int h = MenuBarPixels();
    ImGui::SetCurrentContext(previous);
    return h;
}

Rect SdlWindow::GetClientRect() const {
    int w = 0, h = 0;
    if (sdl_) SDL_GetWindowSize(sdl_, &w, &h);
    // The origin is the client area's own corner, below the bar. The clamp keeps the height from
    // going negative in a window shorter than the bar.
    return {0, 0, w, std::max(0, h - MenuBarHeight())};
}

Rect SdlWindow::GetWindowRect() const {
    int x = 0, y = 0, w = 0, h = 0;
    if (sdl_) {
        SDL_GetWindowPosition(sdl_, &x, &y);
        SDL_GetWindowSize(sdl_, &w, &h);
    }
    return {x, y, x + w, y + h};
}

// Width and height cover the whole window including the menu bar, as GetWindowRect reports them,
// so a saved rectangle can be passed back unchanged.
void SdlWindow::SetWindowRect(const Rect& rect) {
    // The size is restored; the place stays the window manager's.
    if (sdl_ && rect.Width() > 0 && rect.Height() > 0) SDL_SetWindowSize(sdl_, rect.Width(), rect.Height());
}

void SdlWindow::Show() {
    if (sdl_) SDL_ShowWindow(sdl_);
}

void SdlWindow::ClipCursor(bool confine) {
    if (sdl_) SDL_SetWindowGrab(sdl_, confine ? SDL_TRUE : SDL_FALSE);
}

// Must run while the GL context is still current, because it deletes the overlay's GL objects. The
// ImGui context and the SDL part stay, so the next DrawOverlay can start the GL part afresh.
void SdlWindow::ReleaseDeviceObjects() {
    if (!glBackendReady_) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplOpenGL3_Shutdown();
    glBackendReady_ = false;
    ImGui::SetCurrentContext(previous);
}

void SdlWindow::GetViewport(int* x, int* y, int* width, int* height) {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    if (sdl_) {
        SDL_GL_GetDrawableSize(sdl_, &dw, &dh);
        SDL_GetWindowSize(sdl_, &ww, &wh);
    }
    // Converts the bar from window units to drawable pixels: on a display with twice the density,
    // 26 * 772 / 386 = 52. Multiplying first keeps the integer division exact here, and the test
    // avoids dividing by zero.
    const int bar = wh > 0 ? MenuBarHeight() * dh / wh : 0;
    // GL counts rows from the bottom: the area below the bar starts at row 0.
    const PresentRect placed = PlacePicture(scaling_, pictureWidth_, pictureHeight_, dw, std::max(0, dh - bar));
    *x = placed.x;
    *y = placed.y;
    *width = placed.width;
    *height = placed.height;
}

bool SdlWindow::NearestFilter(int width, int height) {
    return IsWholeMultiple(pictureWidth_, pictureHeight_, width, height);
}

void SdlWindow::SetDesktopFullscreen(bool on) {
    if (sdl_ == nullptr || on == IsDesktopFullscreen()) return;
    // The menu bar is drawn at the top in full screen too, so the menu stays in reach.
    SDL_SetWindowFullscreen(sdl_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool SdlWindow::IsDesktopFullscreen() const {
    // The desktop flag includes the bit of ordinary full screen, so the whole mask is compared; a
    // test for nonzero would accept either mode.
    return sdl_ != nullptr &&
           (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlWindow::ShowTitleText(const std::string& text) {
    if (sdl_) SDL_SetWindowTitle(sdl_, text.c_str());
}

void SdlWindow::DrawOverlay() {
    if (imgui_ == nullptr || !sdlBackendReady_) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    // Done here because it needs a current GL context, which the constructor does not have. A
    // failed start is tried again on the next call.
    if (!glBackendReady_) glBackendReady_ = ImGui_ImplOpenGL3_Init("#version 330");
    if (glBackendReady_) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        if (GetMenu()) {
            DrawMenuBar(*GetMenu(), modal_ == nullptr, [this](uint16_t id) {
                if (onCommand_) onCommand_(id);
            });
        }
        if (pausedNotice_) DrawPausedNotice(static_cast<float>(GetMenu() ? MenuBarPixels() : 0));
        // The modal's widgets must be issued between NewFrame and Render. Its return value is kept
        // for ModalContinues().
        if (modal_ != nullptr) modalContinues_ = (*modal_)();
        // Remembered for RepaintRequested, which keeps frames coming while a menu is open.
        popupOpen_ = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        ++overlayFrames_;
    }
    ImGui::SetCurrentContext(previous ? previous : imgui_);
}

void SdlWindow::Swap() {
    if (sdl_ == nullptr) return;
    if (capture_ != nullptr) {
        // Read the finished picture before the buffers swap.
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(sdl_, &w, &h);
        std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // Framebuffer 0 is the window itself, so the copy includes the overlay.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        const size_t row = static_cast<size_t>(w) * 4;
        capture_->resize(bottomUp.size());
        // GL delivers the bottom row first, so rows are reversed: with h = 360, output row 0 comes
        // from source row 359.
        for (int y = 0; y < h; ++y)
            std::copy_n(bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row, capture_->data() + y * row);
        captureWidth_ = w;
        captureHeight_ = h;
        // Clearing the pointer tells CapturePicture that the copy was made.
        capture_ = nullptr;
    }
    SDL_GL_SwapWindow(sdl_);
}

// Sets capture_ and repaints; the repaint handler has to reach Swap on this window before Repaint
// returns. If it does not, or the drawable has no width, the result is false and the outputs stay
// untouched.
bool SdlWindow::CapturePicture(std::vector<uint8_t>* rgba, int* width, int* height) {
    if (sdl_ == nullptr || !HasRepaintHandler()) return false;
    std::vector<uint8_t> picture;
    captureWidth_ = captureHeight_ = 0;
    capture_ = &picture;
    Repaint();
    const bool captured = capture_ == nullptr && captureWidth_ > 0;
    // Points to a local vector, so it must not survive this call.
    capture_ = nullptr;
    if (!captured) return false;
    *rgba = std::move(picture);
    *width = captureWidth_;
    *height = captureHeight_;
    return true;
}

// Each call that gets past the first test uses up one counted frame, so ask once per frame;
// WantsRepaint looks without counting down. After one event with no menu, modal or capture, four
// calls return true and the fifth false.
bool SdlWindow::RepaintRequested() {
    if (modal_ != nullptr || capture_ != nullptr || popupOpen_) return true;
    if (repaintFrames_ == 0) return false;
    --repaintFrames_;
    return true;
}

void SdlWindow::ProcessEvent(const SDL_Event& event) {
    // The overlay takes a few frames to settle after input (hover, a menu opening and closing).
    constexpr int kRepaintFramesAfterEvent = 4;
    // Set before the backend check, so the window is redrawn even without a working overlay.
    repaintFrames_ = kRepaintFramesAfterEvent;
    if (!sdlBackendReady_) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplSDL2_ProcessEvent(&event);
    ImGui::SetCurrentContext(previous ? previous : imgui_);
}

void SdlWindow::SetPausedNotice(bool shown) {
    if (shown == pausedNotice_) return;
    pausedNotice_ = shown;
    // An auto-sized window is hidden on its first frame: a few frames show it settled.
    constexpr int kFramesToShowNotice = 4;
    // Taking the larger value keeps a longer countdown already under way.
    repaintFrames_ = std::max(repaintFrames_, kFramesToShowNotice);
}

// Only the pointer is kept, so the function must live until EndModal. The answer starts as true,
// so the modal counts as running before its first frame is drawn.
void SdlWindow::BeginModal(const std::function<bool()>* drawFrame) {
    modal_ = drawFrame;
    modalContinues_ = true;
}

void SdlWindow::EndModal() {
    modal_ = nullptr;
    modalContinues_ = false;
}

}  // namespace wnd
