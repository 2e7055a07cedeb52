/*
 * Sets and reads the state of menu commands by id, and builds the game's menu bar. An entry with a
 * drop-down is not a command, so its own id is passed over and its items are compared instead.
 */
#include "platform/window/Menu.h"

namespace wnd {

int32_t Menu::EnableItem(uint16_t id, uint32_t state) {
    int32_t previous = -1;
    const uint32_t bits = state & (MF_GRAYED | MF_DISABLED);
    for (MenuEntry& entry : entries_) {
        if (entry.items.empty() && entry.id == id) {
            // Later matches change state but not the result. In the game's bar id 65535 stands for
            // two spacers: both are set, and the first one's old state is returned.
            if (previous < 0) previous = static_cast<int32_t>(entry.state);
            entry.state = bits;
        }
        for (MenuItem& item : entry.items) {
            if (item.id != id) continue;
            if (previous < 0) previous = static_cast<int32_t>(item.state);
            item.state = bits;
        }
    }
    return previous;
}

int32_t Menu::GetItemState(uint16_t id) const {
    for (const MenuEntry& entry : entries_) {
        if (entry.items.empty() && entry.id == id) return static_cast<int32_t>(entry.state);
        for (const MenuItem& item : entry.items)
            if (item.id == id) return static_cast<int32_t>(item.state);
    }
    return -1;
}

std::shared_ptr<Menu> LoadMenuResource(int resourceId) {
    // Each call builds a new menu, so states changed in one do not show in another.
    if (resourceId != kGameMenuResource) return nullptr;
    // The game's menu bar, left to right; the blank entries are spacers with commands of their own.
    return std::make_shared<Menu>(std::vector<MenuEntry>{
        {"", 65535, MF_ENABLED, {}},
        {" File", 0, MF_ENABLED, {{"Exit", 40006, MF_ENABLED}}},
        {"", 65535, MF_ENABLED, {}},
        {"Score", 0, MF_ENABLED, {{"Send Score", 1011, MF_ENABLED}, {"Ranking Page", 1012, MF_ENABLED}}},
        {"", 1, MF_ENABLED, {}},
        {"Help", 0, MF_ENABLED, {{"Version", 1014, MF_ENABLED}, {"ZIV HOME", 1021, MF_ENABLED}}},
    });
}

}  // namespace wnd
