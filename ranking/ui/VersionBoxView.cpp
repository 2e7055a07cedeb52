/*
 * Draws the version box on each ImGui frame and returns true on the frame its button is clicked or
 * Enter goes down. The icon is loaded once by the constructor and kept as packed pixels, which
 * Draw paints as small squares, so no texture is needed. Without an icon the text and button are
 * drawn alone.
 */
#include "ranking/ui/VersionBoxView.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/window/DialogUnits.h"
#include "platform/window/ResourceIcon.h"
#include "ranking/RankingTexts.h"

namespace rankingui {
namespace {

using wnd::DialogUnits;
using wnd::kDialogFontPixels;
using wnd::MeasureDialogUnits;

// Icon 101 of the executable's resources.
constexpr int kGameIconResource = 101;

// Places in dialog units: the icon, the first text line (each next one 10 units lower) and "OK".
constexpr int kIconX = 7, kIconY = 7;
constexpr int kTextX = 32, kTextY = 5, kLineStep = 10;
constexpr DialogRect kOkPlace{64, 38, 50, 14};

}  // namespace

VersionBoxView::VersionBoxView() {
    // A failed load leaves an empty vector and zero sizes, which Draw takes as the sign to skip
    // the icon.
    if (!wnd::LoadResourceIcon(kGameIconResource, &icon_, &iconWidth_, &iconHeight_)) {
        icon_.clear();
        iconWidth_ = iconHeight_ = 0;
    }
}

bool VersionBoxView::Draw(float clientX, float clientY, float clientWidth, float clientHeight) {
    const DialogUnits u = MeasureDialogUnits();
    const float titleHeight = ImGui::GetFrameHeight();
    // The title bar counts towards the size, so the whole window is centred: 200 pixels in an
    // 800-pixel client area start 300 from its left edge.
    const ImVec2 size(u.X(kVersionBoxSize.width), u.Y(kVersionBoxSize.height) + titleHeight);
    ImGui::SetNextWindowPos(ImVec2(clientX + (clientWidth - size.x) * 0.5f, clientY + (clientHeight - size.y) * 0.5f));
    ImGui::SetNextWindowSize(size);
    if (focusPending_) ImGui::SetNextWindowFocus();
    focusPending_ = false;

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    const std::string title = std::string(kVersionCaption) + "###helixmere-version-box";
    ImGui::Begin(title.c_str(), nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    // "OK" is the default button.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)) {
        ImGui::End();
        return true;
    }
    ImGui::SetWindowFontScale(kDialogFontPixels / ImGui::GetFont()->FontSize);
    const ImVec2 origin = ImGui::GetCursorPos();
    // Widgets are placed in window coordinates, but the draw list works in screen coordinates, so
    // both origins are kept.
    const ImVec2 screen = ImGui::GetCursorScreenPos();

    if (!icon_.empty()) {
        // The icon, pixel by pixel at its own size.
        ImDrawList* draw = ImGui::GetWindowDrawList();
        // Whole-pixel corners make each 1 x 1 square cover one pixel instead of smearing over its
        // neighbours.
        const ImVec2 at(std::floor(screen.x + u.X(kIconX)), std::floor(screen.y + u.Y(kIconY)));
        for (int y = 0; y < iconHeight_; ++y)
            for (int x = 0; x < iconWidth_; ++x) {
                const uint32_t p = icon_[static_cast<size_t>(y) * iconWidth_ + x];
                // Red sits in bits 16 to 23 and blue in the lowest byte; the top byte is ignored
                // and the pixel drawn opaque. 0x00FF8000 gives red 255, green 128, blue 0.
                const ImU32 colour = IM_COL32((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, 0xFF);
                const ImVec2 a(at.x + static_cast<float>(x), at.y + static_cast<float>(y));
                draw->AddRectFilled(a, ImVec2(a.x + 1.0f, a.y + 1.0f), colour);
            }
    }
    int line = 0;
    for (const char* text : kVersionLines) {
        // The counter advances after use, so the lines start at 5, 15, 25 and so on in dialog
        // units.
        ImGui::SetCursorPos(ImVec2(origin.x + u.X(kTextX), origin.y + u.Y(kTextY + kLineStep * line++)));
        ImGui::TextUnformatted(text);
    }
    ImGui::SetCursorPos(ImVec2(origin.x + u.X(kOkPlace.x), origin.y + u.Y(kOkPlace.y)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    const bool pressed = ImGui::Button(kVersionOk, ImVec2(u.X(kOkPlace.width), u.Y(kOkPlace.height)));
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ImGui::GetColorU32(ImGuiCol_Text), 0.0f, 0, 1.5f);
    ImGui::PopStyleVar();
    ImGui::End();
    return pressed;
}

}  // namespace rankingui
