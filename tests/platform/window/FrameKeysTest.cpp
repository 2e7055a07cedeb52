// The keys as the game program reads them: keyboard and pads together, sampled once per frame,
// and the pad's controls as keys.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/window/KeyBindings.h"
#include "platform/window/KeyState.h"
#include "platform/window/PadMapping.h"

namespace {

TEST(DeviceKeysTest, KeyboardAndPadsGiveTheUnionAndNeitherLetsGoOfTheOthersKey) {
    wnd::DeviceKeySource keys;
    keys.keyboard.KeyDown(wnd::VK_LEFT);
    keys.pads.KeyDown(wnd::VK_LEFT);
    keys.pads.KeyDown(wnd::VK_SHIFT);
    EXPECT_EQ(keys.GetAsyncKeyState(wnd::VK_LEFT), wnd::kKeyHeld | wnd::kKeyPressedSinceQuery);
    keys.pads.ReleaseAll();                                         // the pad is pulled out
    EXPECT_EQ(keys.GetAsyncKeyState(wnd::VK_LEFT), wnd::kKeyHeld);  // the keyboard still holds it
    // The pad's press is still seen once; nothing is stuck.
    EXPECT_EQ(keys.GetAsyncKeyState(wnd::VK_SHIFT), wnd::kKeyPressedSinceQuery);
    EXPECT_EQ(keys.GetAsyncKeyState(wnd::VK_SHIFT), 0);
}

// The title screen starts a game on the held bit alone: a space typed and let go (in the score
// dialog, say) before the title looks again starts nothing; one still held does.
TEST(FrameKeysTest, TheTitlesSampleOfSpaceTakesTheHeldBitAlone) {
    wnd::ScriptedKeySource live;
    wnd::FrameKeySource frame(live);
    live.SetHeld(wnd::VK_SPACE, true);
    live.SetHeld(wnd::VK_SPACE, false);
    frame.SampleHeld(wnd::VK_SPACE);
    EXPECT_FALSE(frame.IsHeld(wnd::VK_SPACE));
    EXPECT_EQ(frame.GetAsyncKeyState(wnd::VK_SPACE) & wnd::kKeyHeld, 0);
    live.SetHeld(wnd::VK_SPACE, true);
    frame.SampleHeld(wnd::VK_SPACE);
    EXPECT_TRUE(frame.IsHeld(wnd::VK_SPACE));
}

TEST(FrameKeysTest, AFrameReadsOneSampleAndATapBetweenFramesIsHeldForOneFrame) {
    wnd::ScriptedKeySource live;
    wnd::FrameKeySource frame(live);
    live.SetHeld(wnd::VK_SHIFT, true);
    EXPECT_EQ(frame.GetAsyncKeyState(wnd::VK_SHIFT), 0);  // not sampled yet
    frame.Sample();
    EXPECT_EQ(frame.GetAsyncKeyState(wnd::VK_SHIFT), wnd::kKeyHeld | wnd::kKeyPressedSinceQuery);
    live.SetHeld(wnd::VK_SHIFT, false);
    EXPECT_EQ(frame.GetAsyncKeyState(wnd::VK_SHIFT), wnd::kKeyHeld);  // the frame keeps its sample

    live.SetHeld(wnd::VK_SPACE, true);  // down and up between two samples
    live.SetHeld(wnd::VK_SPACE, false);
    frame.Sample();
    EXPECT_TRUE(frame.IsHeld(wnd::VK_SPACE));
    EXPECT_FALSE(frame.IsHeld(wnd::VK_SHIFT));
    frame.Sample();
    EXPECT_FALSE(frame.IsHeld(wnd::VK_SPACE));
}

TEST(FrameKeysTest, TheFastForwardKeyIsLiveOnlyAndAFrameNeverSeesIt) {
    wnd::DeviceKeySource live;
    wnd::FrameKeySource frame(live);
    live.pads.KeyDown(wnd::VK_FAST_FORWARD);
    frame.Sample();
    EXPECT_EQ(frame.GetAsyncKeyState(wnd::VK_FAST_FORWARD), 0);
    EXPECT_NE(frame.Live().GetAsyncKeyState(wnd::VK_FAST_FORWARD) & wnd::kKeyHeld, 0);
    // Frame keys set by hand are what the frame reads, whatever the live keys hold.
    live.keyboard.KeyDown(wnd::VK_LEFT);
    frame.FrameKeys().SetHeld(wnd::VK_LEFT, false);
    frame.FrameKeys().SetHeld(wnd::VK_UP, true);
    EXPECT_EQ(frame.GetAsyncKeyState(wnd::VK_LEFT) & wnd::kKeyHeld, 0);
    EXPECT_NE(frame.GetAsyncKeyState(wnd::VK_UP) & wnd::kKeyHeld, 0);
}

TEST(PadMappingTest, DpadStickAndButtonsHoldTheGameKeys) {
    struct Case {
        wnd::PadControls pad;
        std::vector<int> keys;
    };
    auto pad = [](auto set) {
        wnd::PadControls p;
        set(p);
        return p;
    };
    const Case cases[] = {
        {{}, {}},
        {pad([](auto& p) { p.dpadLeft = true; }), {wnd::VK_LEFT}},
        {pad([](auto& p) { p.dpadRight = p.dpadDown = true; }), {wnd::VK_RIGHT, wnd::VK_DOWN}},
        {pad([](auto& p) { p.stickX = -32768; }), {wnd::VK_LEFT}},
        {pad([](auto& p) { p.stickY = -20000; }), {wnd::VK_UP}},
        {pad([](auto& p) {
             p.stickY = 32767;
             p.stickX = 9000;
         }),
         {wnd::VK_RIGHT, wnd::VK_DOWN}},
        // Inside the dead zone the stick holds nothing.
        {pad([](auto& p) {
             p.stickX = wnd::kStickDeadZone;
             p.stickY = -wnd::kStickDeadZone;
         }),
         {}},
        {pad([](auto& p) { p.south = true; }), {wnd::VK_SHIFT}},
        {pad([](auto& p) { p.east = true; }), {wnd::VK_SPACE}},
        {pad([](auto& p) {
             p.start = true;
             p.south = true;
         }),
         {wnd::VK_SHIFT, wnd::VK_SPACE}},
        // The right shoulder is no game key: only a replay reads it.
        {pad([](auto& p) { p.rightShoulder = true; }), {wnd::VK_FAST_FORWARD}},
    };
    for (const Case& c : cases) {
        std::vector<int> got = wnd::KeysHeldByPad(c.pad), want = c.keys;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST(KeyBindingsTest, KeysAreBoundByNameAndARebindingReplacesTheDefault) {
    wnd::KeyBindings keys = wnd::KeyBindings::Defaults();
    const int32_t leftShift = wnd::KeyCodeFromName("Left Shift"), x = wnd::KeyCodeFromName("X");
    ASSERT_NE(leftShift, 0);
    ASSERT_NE(x, 0);
    EXPECT_EQ(wnd::KeyCodeFromName("x"), x);
    EXPECT_EQ(wnd::KeyCodeFromName("No Such Key"), 0);
    EXPECT_EQ(keys.VirtualKeyOf(leftShift), wnd::VK_SHIFT);
    EXPECT_EQ(keys.VirtualKeyOf(x), 0);
    keys.Bind(wnd::VK_SHIFT, {x});
    EXPECT_EQ(keys.VirtualKeyOf(x), wnd::VK_SHIFT);
    EXPECT_EQ(keys.VirtualKeyOf(leftShift), 0);
    EXPECT_EQ(keys.VirtualKeyOf(wnd::KeyCodeFromName("Left")), wnd::VK_LEFT);
}

}  // namespace
