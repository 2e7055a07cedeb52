#pragma once

// A window's menu bar: top-level entries, each either a command of its own (the blank spacers)
// or a drop-down of command items. Items can be enabled or grayed by command id.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wnd {

constexpr uint32_t MF_BYCOMMAND = 0x0000;
constexpr uint32_t MF_ENABLED = 0x0000;
constexpr uint32_t MF_GRAYED = 0x0001;
constexpr uint32_t MF_DISABLED = 0x0002;

struct MenuItem {
    std::string text;
    uint16_t id = 0;
    uint32_t state = MF_ENABLED;  // MF_GRAYED / MF_DISABLED bits
};

struct MenuEntry {
    std::string text;
    uint16_t id = 0;  // the command of an entry without items
    uint32_t state = MF_ENABLED;
    std::vector<MenuItem> items;  // empty: the entry is a command itself
};

class Menu {
public:
    explicit Menu(std::vector<MenuEntry> entries) : entries_(std::move(entries)) {}

    const std::vector<MenuEntry>& Entries() const { return entries_; }

    // Sets the state of every item (or bar entry) with this command id. Returns the previous
    // state of the first one found, or -1 when there is none.
    int32_t EnableItem(uint16_t id, uint32_t state);
    // The state of the first item with this id, or -1.
    int32_t GetItemState(uint16_t id) const;

private:
    std::vector<MenuEntry> entries_;
};

// Menu resources of the program by resource id; nullptr for an unknown id.
std::shared_ptr<Menu> LoadMenuResource(int resourceId);

constexpr int kGameMenuResource = 141;

}  // namespace wnd
