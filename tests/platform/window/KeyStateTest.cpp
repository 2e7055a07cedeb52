// The asynchronous key state: held bit, pressed-since-last-query bit, tracked keys only.

#include <gtest/gtest.h>

#include "platform/window/KeyState.h"

namespace {

// The order of the queries matters, because each one consumes the pressed bit that the next would
// otherwise still report.
TEST(KeyStateTest, APressSetsBothBitsAndTheQueryClearsOnlyThePressedBit) {
    wnd::ScriptedKeySource keys;
    keys.SetHeld(wnd::VK_LEFT, true);
    EXPECT_EQ(keys.GetAsyncKeyState(wnd::VK_LEFT), wnd::kKeyHeld | wnd::kKeyPressedSinceQuery);
    EXPECT_EQ(keys.GetAsyncKeyState(wnd::VK_LEFT), wnd::kKeyHeld);
    keys.SetHeld(wnd::VK_LEFT, true);  // still held: no new press
    EXPECT_EQ(keys.GetAsyncKeyState(wnd::VK_LEFT), wnd::kKeyHeld);
    keys.SetHeld(wnd::VK_LEFT, false);
    // The first query already took the press, so releasing the key leaves neither bit set.
    EXPECT_EQ(keys.GetAsyncKeyState(wnd::VK_LEFT), 0);
}

// The release clears the held bit but leaves the press latched until a query reads it.
TEST(KeyStateTest, AShortPressBetweenTwoQueriesIsStillSeenOnce) {
    wnd::ScriptedKeySource keys;
    keys.SetHeld(wnd::VK_SPACE, true);
    keys.SetHeld(wnd::VK_SPACE, false);
    EXPECT_EQ(keys.GetAsyncKeyState(wnd::VK_SPACE), wnd::kKeyPressedSinceQuery);
    EXPECT_EQ(keys.GetAsyncKeyState(wnd::VK_SPACE), 0);
}

TEST(KeyStateTest, EachKeyHasItsOwnBitsAndUntrackedKeysReadZero) {
    wnd::KeyStateTable table;
    for (int vk : {wnd::VK_LEFT, wnd::VK_RIGHT, wnd::VK_UP, wnd::VK_DOWN, wnd::VK_SHIFT, wnd::VK_SPACE}) {
        table.KeyDown(vk);
        // The KeyUp that ends each pass leaves vk as the one key down here. IsHeld must not
        // consume the press, since the Query below still expects both bits.
        for (int other : {wnd::VK_LEFT, wnd::VK_RIGHT, wnd::VK_UP, wnd::VK_DOWN, wnd::VK_SHIFT, wnd::VK_SPACE})
            EXPECT_EQ(table.IsHeld(other), other == vk) << vk << " " << other;
        EXPECT_EQ(table.Query(vk), wnd::kKeyHeld | wnd::kKeyPressedSinceQuery);
        table.KeyUp(vk);
    }
    // A key outside the tracked set is ignored on the way in, so even its press is not reported.
    table.KeyDown('A');
    EXPECT_EQ(table.Query('A'), 0);
}

TEST(KeyStateTest, ReleasingAllKeepsPressesNotYetRead) {
    wnd::KeyStateTable table;
    table.KeyDown(wnd::VK_UP);
    table.ReleaseAll();
    // The held bit is gone, but the press survives for one query.
    EXPECT_EQ(table.Query(wnd::VK_UP), wnd::kKeyPressedSinceQuery);
}

}  // namespace
