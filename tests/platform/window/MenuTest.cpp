// The game's menu resource and enabling or graying its items.

#include <gtest/gtest.h>

#include "platform/window/Menu.h"

namespace {

// Compares the loaded bar with a table in order, position by position, because spacers are entries
// of their own between the named menus.
TEST(MenuTest, TheGameMenuIsTheBarOfSpacersFileScoreAndHelp) {
    const auto menu = wnd::LoadMenuResource(wnd::kGameMenuResource);
    ASSERT_NE(menu, nullptr);
    struct Row {
        std::string bar;
        uint16_t id;
        std::vector<std::pair<std::string, uint16_t>> items;
    };
    const std::vector<Row> expected{
        {"", 65535, {}}, {" File", 0, {{"Exit", 40006}}},
        {"", 65535, {}}, {"Score", 0, {{"Send Score", 1011}, {"Ranking Page", 1012}}},
        {"", 1, {}},     {"Help", 0, {{"Version", 1014}, {"ZIV HOME", 1021}}},
    };
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(menu->Entries().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const wnd::MenuEntry& e = menu->Entries()[i];
        EXPECT_EQ(e.text, expected[i].bar) << i;
        // The id is compared only for entries without items; the 0 in the rows with items is a
        // filler that is never checked.
        if (expected[i].items.empty()) {
            EXPECT_EQ(e.id, expected[i].id) << i;
        }
        ASSERT_EQ(e.items.size(), expected[i].items.size()) << i;
        for (size_t k = 0; k < e.items.size(); ++k) {
            EXPECT_EQ(e.items[k].text, expected[i].items[k].first);
            EXPECT_EQ(e.items[k].id, expected[i].items[k].second);
            EXPECT_EQ(e.items[k].state, wnd::MF_ENABLED);
        }
    }
    // An id with no menu resource gives null instead of an empty menu.
    EXPECT_EQ(wnd::LoadMenuResource(107), nullptr);
}

TEST(MenuTest, ItemsAreGrayedAndEnabledByCommandId) {
    const auto menu = wnd::LoadMenuResource(wnd::kGameMenuResource);
    for (uint16_t id : {1011, 1012, 1021}) {
        // EnableItem returns the state the item had before the call, so graying a fresh item
        // reports enabled.
        EXPECT_EQ(menu->EnableItem(id, wnd::MF_BYCOMMAND | wnd::MF_GRAYED), static_cast<int32_t>(wnd::MF_ENABLED));
        EXPECT_EQ(menu->GetItemState(id), static_cast<int32_t>(wnd::MF_GRAYED));
    }
    // Version was not in the loop, so it shows that graying by id leaves other items alone.
    EXPECT_EQ(menu->GetItemState(1014), static_cast<int32_t>(wnd::MF_ENABLED));
    EXPECT_EQ(menu->EnableItem(1011, wnd::MF_ENABLED), static_cast<int32_t>(wnd::MF_GRAYED));
    EXPECT_EQ(menu->GetItemState(1011), static_cast<int32_t>(wnd::MF_ENABLED));
    // An unknown command id gives -1, which is why states are compared as signed values.
    EXPECT_EQ(menu->EnableItem(4242, wnd::MF_GRAYED), -1);
}

}  // namespace
