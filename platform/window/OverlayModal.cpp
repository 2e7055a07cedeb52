/*
 * Runs modal boxes drawn with Dear ImGui over a window's client area, and can take a picture of
 * the frame they appear in. Run hands the window system a function that draws the box, tells the
 * observer while the box stays open, and queues the picture as a draw callback. The pixels are
 * read when that callback is rendered, so the modal object must still exist then.
 */
#include "platform/window/OverlayModal.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>

namespace wnd {

OverlayArea OverlayModal::ClientArea() const {
    // The client area lies below the menu bar, at the window's left edge.
    const Rect window = owner_->GetWindowRect();
    const Rect client = owner_->GetClientRect();
    // The height the client area lacks is taken as the menu bar's: a window 500 high with a client
    // 480 high gives y = 20.
    return {0.0f, static_cast<float>(std::max(0, window.Height() - client.Height())),
            static_cast<float>(client.Width()), static_cast<float>(client.Height())};
}

bool OverlayModal::Run(const std::function<bool(const OverlayArea&)>& draw) {
    if (owner_ == nullptr || !owner_->IsAlive()) return false;
    return windows_.RunModal(owner_, [&] {
        const bool open = draw(ClientArea());
        if (open && observer_) observer_();
        if (capture_) {
            // Runs when the overlay is rendered, after everything else of this frame.
            ImGui::GetForegroundDrawList()->AddCallback(
                [](const ImDrawList* list, const ImDrawCmd* command) { ReadPicture(list, command); }, this);
        }
        return open;
    });
}

void OverlayModal::ReadPicture(const void*, const void* command) {
    auto* self = static_cast<OverlayModal*>(static_cast<const ImDrawCmd*>(command)->UserCallbackData);
    PictureHandler done = std::move(self->capture_);
    // The handler is cleared before it is called, so it serves one picture, and a new one set from
    // inside done is kept.
    self->capture_ = nullptr;
    if (!done) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);  // the whole window while the overlay draws
    const int width = viewport[2], height = viewport[3];
    if (width <= 0 || height <= 0) return;
    GLint readFramebuffer = 0, packAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // The framebuffer is bound first because glReadBuffer acts on the one currently bound for
    // reading.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must be packed without padding to fit the buffer: at width 3 a row has 12 bytes, but an
    // alignment of 8 would make it 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    std::vector<uint8_t> rgba(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // OpenGL returns the bottom row first, so the rows are flipped: at height 3, row 0 comes from
    // row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<size_t>(y) * row);
    done(rgba, width, height);
}

bool DrawOkBox(const std::string& text, const std::string& caption, bool focus, const OverlayArea& area) {
    const float clientX = area.x, clientY = area.y, clientWidth = area.width, clientHeight = area.height;
    const float margin = 18.0f;
    const ImVec2 button(75.0f, 23.0f);
    // Keeps the box 20 pixels clear of each side: a client 400 wide wraps at 324, and with both
    // margins the box is at most 360 wide. Very narrow clients still get 160 for the text.
    const float wrap = std::max(160.0f, clientWidth - 40.0f - 2.0f * margin);
    const ImVec2 textSize = ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap);
    const ImVec2 size(std::max(textSize.x, button.x + 60.0f) + 2.0f * margin,
                      ImGui::GetFrameHeight() + margin + textSize.y + margin + button.y + 12.0f);
    ImGui::SetNextWindowPos(ImVec2(clientX + (clientWidth - size.x) * 0.5f, clientY + (clientHeight - size.y) * 0.5f));
    ImGui::SetNextWindowSize(size);
    if (focus) ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    // ImGui takes the window's id from the part after ###, so it stays the same whatever the
    // caption is.
    const std::string title = caption + "###helixmere-message-box";
    ImGui::Begin(title.c_str(), nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse);
    // Begin has taken the zero padding by now; the positions below add their own margins, which
    // the size above already counts.
    ImGui::PopStyleVar();
    // Key repeat is off, so an Enter key still held from before does not close the box.
    bool pressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                   ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false) ||
                   ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    const ImVec2 origin = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(origin.x + margin, origin.y + margin));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::SetCursorPos(ImVec2(origin.x + (size.x - button.x) * 0.5f, origin.y + margin + textSize.y + margin));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    if (ImGui::Button("OK", button)) pressed = true;
    // Uses the rectangle of the last item, so it must directly follow the button.
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ImGui::GetColorU32(ImGuiCol_Text), 0.0f, 0, 1.5f);
    ImGui::PopStyleVar();
    ImGui::End();
    return pressed;
}

}  // namespace wnd
