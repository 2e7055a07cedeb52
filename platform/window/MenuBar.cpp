#include "platform/window/MenuBar.h"

#include <imgui.h>

namespace wnd {
namespace {

bool Usable(uint32_t state) { return (state & (MF_GRAYED | MF_DISABLED)) == 0; }

// Width of a blank bar entry. It must be given: a selectable without a width would reach to the
// end of the bar and take the clicks meant for the entries after it.
constexpr float kSpacerWidth = 6.0f;

bool Spacer(bool enabled) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // The spacing a bar entry has around its label.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + style.ItemSpacing.x * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x * 2.0f, style.ItemSpacing.y));
    const bool pressed =
        ImGui::Selectable("##entry", false, enabled ? ImGuiSelectableFlags_None : ImGuiSelectableFlags_Disabled,
                          ImVec2(kSpacerWidth, 0.0f));
    ImGui::PopStyleVar();
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() - style.ItemSpacing.x * 0.5f);
    return pressed;
}

}  // namespace

void DrawMenuBar(const Menu& menu, bool enabled, const std::function<void(uint16_t id)>& onCommand) {
    if (!ImGui::BeginMainMenuBar()) return;
    int index = 0;
    for (const MenuEntry& entry : menu.Entries()) {
        ImGui::PushID(index++);
        const bool entryEnabled = enabled && Usable(entry.state);
        if (entry.items.empty()) {
            // A bar entry without items is a command itself; the game's are blank spacers.
            if (entry.text.empty()) {
                if (Spacer(entryEnabled)) onCommand(entry.id);
            } else if (ImGui::MenuItem(entry.text.c_str(), nullptr, false, entryEnabled)) {
                onCommand(entry.id);
            }
        } else if (ImGui::BeginMenu(entry.text.c_str(), entryEnabled)) {
            int itemIndex = 0;
            for (const MenuItem& item : entry.items) {
                ImGui::PushID(itemIndex++);
                if (ImGui::MenuItem(item.text.c_str(), nullptr, false, enabled && Usable(item.state)))
                    onCommand(item.id);
                ImGui::PopID();
            }
            ImGui::EndMenu();
        }
        ImGui::PopID();
    }
    ImGui::EndMainMenuBar();
}

}  // namespace wnd
