/*
 * Runs the ranking's dialogs as modal loops whose draw function is called once a frame and returns
 * whether the dialog stays open. The public calls share one runner, which adds the observer and
 * the picture capture, and pick up the outcome from variables their draw functions set. A score
 * dialog left by Send is kept alive and handed to the next message, which draws it underneath.
 * Pictures are read inside the overlay's own rendering, through a draw-list callback.
 */
#include "platform/window/RankingDialogs.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "platform/window/ScoreDialogView.h"
#include "platform/window/VersionBoxView.h"

namespace wnd {
namespace {

// A box with the text and one default "OK" button, centred over the client area; Enter and
// Escape press OK. True once it is pressed.
bool DrawMessageBox(const std::string& text, const std::string& caption, bool focus, float clientX,
                    float clientY, float clientWidth, float clientHeight) {
    const float margin = 18.0f;
    const ImVec2 button(75.0f, 23.0f);
    // Long text wraps so that the box stays within the client area: at 640 wide, the text gets 640
    // - 40 - 36 = 564. Narrow windows still leave it 160.
    const float wrap = std::max(160.0f, clientWidth - 40.0f - 2.0f * margin);
    const ImVec2 textSize = ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap);
    const ImVec2 size(std::max(textSize.x, button.x + 60.0f) + 2.0f * margin,
                      ImGui::GetFrameHeight() + margin + textSize.y + margin + button.y + 12.0f);
    ImGui::SetNextWindowPos(ImVec2(clientX + (clientWidth - size.x) * 0.5f, clientY + (clientHeight - size.y) * 0.5f));
    ImGui::SetNextWindowSize(size);
    if (focus) ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    // ImGui takes the window's identity from the part after ###, so boxes with different captions
    // are the same window to it.
    const std::string title = caption + "###helixmere-message-box";
    ImGui::Begin(title.c_str(), nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    // The false turns key repeat off: a key still held down from before does not press OK, only a
    // new press does.
    bool pressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                   ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false) ||
                   ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    // With the padding set to zero for Begin, the cursor starts right under the title bar, so the
    // margins are added by hand from here.
    const ImVec2 origin = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(origin.x + margin, origin.y + margin));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::SetCursorPos(ImVec2(origin.x + (size.x - button.x) * 0.5f, origin.y + margin + textSize.y + margin));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    if (ImGui::Button("OK", button)) pressed = true;
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ImGui::GetColorU32(ImGuiCol_Text), 0.0f, 0, 1.5f);
    ImGui::PopStyleVar();
    ImGui::End();
    return pressed;
}

}  // namespace

ImGuiRankingUi::ImGuiRankingUi(WindowSystem& windows, Window* owner, MessageBoxes* fallback)
    : windows_(windows), owner_(owner), fallback_(fallback) {}

ImGuiRankingUi::~ImGuiRankingUi() = default;

// Uses the owner without a check; it is called from draw functions, which run only after RunDialog
// has found the owner alive.
void ImGuiRankingUi::ClientArea(float* x, float* y, float* width, float* height) const {
    // The client area lies below the menu bar, at the window's left edge.
    const Rect window = owner_->GetWindowRect();
    const Rect client = owner_->GetClientRect();
    *x = 0.0f;
    *y = static_cast<float>(std::max(0, window.Height() - client.Height()));
    *width = static_cast<float>(client.Width());
    *height = static_cast<float>(client.Height());
}

// The result says only whether the dialog could be shown, not how it was closed; callers learn
// that from what `draw` leaves behind.
bool ImGuiRankingUi::RunDialog(RankingDialog kind, const std::function<bool()>& draw) {
    if (owner_ == nullptr || !owner_->IsAlive()) return false;
    return windows_.RunModal(owner_, [&] {
        const bool open = draw();
        // The observer comes before the capture test, so a picture it asks for is taken in this
        // same frame. It is not called in the frame that closes the dialog.
        if (open && observer_) observer_(kind);
        if (capture_) {
            // Runs when the overlay is rendered, after everything else of this frame.
            ImGui::GetForegroundDrawList()->AddCallback(
                [](const ImDrawList* list, const ImDrawCmd* command) { ReadPicture(list, command); }, this);
        }
        return open;
    });
}

void ImGuiRankingUi::CaptureThisFrame(PictureHandler done) { capture_ = std::move(done); }

void ImGuiRankingUi::ReadPicture(const void*, const void* command) {
    auto* self = static_cast<ImGuiRankingUi*>(static_cast<const ImDrawCmd*>(command)->UserCallbackData);
    // The handler is taken out before it runs, so one request gives one picture, and a new request
    // made from inside `done` is not wiped.
    PictureHandler done = std::move(self->capture_);
    self->capture_ = nullptr;
    if (!done) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);  // the whole window while the overlay draws
    const int width = viewport[2], height = viewport[3];
    // With no picture to read, the request is dropped and `done` is not called.
    if (width <= 0 || height <= 0) return;
    // The read binding and pack alignment are saved and put back, since this runs in the middle of
    // the overlay's rendering.
    GLint readFramebuffer = 0, packAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must follow each other without padding, as the buffer size assumes: at an alignment of
    // 8, a row 3 pixels wide would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    std::vector<uint8_t> rgba(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // OpenGL delivers the bottom row first; at height 3, output row 0 comes from input row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<size_t>(y) * row);
    done(rgba, width, height);
}

ScoreDialogResult ImGuiRankingUi::RunScoreDialog(const ScoreDialogFields& initial) {
    // Drops a dialog kept from an earlier Send that no message has picked up.
    behind_.reset();
    auto view = std::make_unique<ScoreDialogView>(initial);
    DialogAction action = DialogAction::None;
    const bool shown = RunDialog(RankingDialog::ScoreDialog, [&] {
        float x, y, w, h;
        ClientArea(&x, &y, &w, &h);
        action = view->Draw(x, y, true);
        return action == DialogAction::None;
    });
    ScoreDialogResult result;
    result.fields = view->Fields();
    // A dialog that could not be shown counts as cancelled, and the fields are returned either
    // way.
    result.button = shown && action == DialogAction::Send ? DialogButton::Send : DialogButton::Cancel;
    if (result.button == DialogButton::Send) behind_ = std::move(view);
    return result;
}

void ImGuiRankingUi::RunVersionBox() {
    VersionBoxView view;
    RunDialog(RankingDialog::VersionBox, [&] {
        float x, y, w, h;
        ClientArea(&x, &y, &w, &h);
        return !view.Draw(x, y, w, h);
    });
}

void ImGuiRankingUi::ShowMessage(const std::string& text, const std::string& caption) {
    // Moved into a local, so just one message shows the old dialog and it is destroyed when that
    // message returns.
    std::unique_ptr<ScoreDialogView> behind = std::move(behind_);
    // Focus is requested in the first frame only, not forced again in each later one.
    bool first = true;
    const bool shown = RunDialog(RankingDialog::Message, [&] {
        float x, y, w, h;
        ClientArea(&x, &y, &w, &h);
        if (behind) behind->Draw(x, y, false);
        const bool pressed = DrawMessageBox(text, caption, first, x, y, w, h);
        first = false;
        return !pressed;
    });
    // Reached without a modal: the text still goes to the fallback, or to standard error.
    if (shown) return;
    if (fallback_ != nullptr) {
        fallback_->Show(owner_, text, caption, MessageBoxIcon::None);
    } else {
        std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    }
}

}  // namespace wnd
