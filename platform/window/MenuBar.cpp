#include "platform/window/MenuBar.h"

#include <imgui.h>

namespace wnd {
namespace {

bool Usable(uint32_t state) { return (state & (MF_GRAYED | MF_DISABLED)) == 0; }

}  // namespace

void DrawMenuBar(const Menu& menu, bool enabled, const std::function<void(uint16_t id)>& onCommand) {
    if (!ImGui::BeginMainMenuBar()) return;
    int index = 0;
    for (const MenuEntry& entry : menu.Entries()) {
        ImGui::PushID(index++);
        const bool entryEnabled = enabled && Usable(entry.state);
        if (entry.items.empty()) {
            // A blank spacer is still a command of the bar.
            const std::string label = entry.text + "##entry";
            if (ImGui::MenuItem(label.c_str(), nullptr, false, entryEnabled)) onCommand(entry.id);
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
