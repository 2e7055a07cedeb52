// Key scripts: ranges with both ends included, overlapping ranges, separators and errors.

#include <gtest/gtest.h>

#include "platform/window/KeyScript.h"
#include "platform/window/KeyState.h"

namespace {

// Reads each listed key on frames 0 to 9, so a frame missing from heldFrames must read as not
// held. Left is named by 0-3 and 2-5, so it must stay held on frames 4 and 5 after the first range
// has ended.
TEST(KeyScriptTest, AKeyIsHeldOnEveryFrameOfAnyRangeThatNamesIt) {
    wnd::KeyScript script;
    std::string error;
    // A blank or newline after a semicolon must not spoil the entry that follows it.
    ASSERT_TRUE(wnd::KeyScript::Parse("0-3:left,shift; 2-5:left;\n 7-7:space", &script, &error)) << error;
    struct Case {
        int key;
        std::vector<int64_t> heldFrames;
    };
    const Case cases[] = {
        {wnd::VK_LEFT, {0, 1, 2, 3, 4, 5}},
        {wnd::VK_SHIFT, {0, 1, 2, 3}},
        {wnd::VK_SPACE, {7}},
        {wnd::VK_UP, {}},
    };
    for (const Case& c : cases) {
        for (int64_t frame = 0; frame < 10; ++frame) {
            const bool expected = std::find(c.heldFrames.begin(), c.heldFrames.end(), frame) != c.heldFrames.end();
            EXPECT_EQ(script.IsHeld(c.key, frame), expected) << c.key << " at " << frame;
        }
    }
}

TEST(KeyScriptTest, RangesInAnyOrderNestedOrTouchingHoldExactlyTheirFrames) {
    wnd::KeyScript script;
    std::string error;
    // The ranges are deliberately out of order: 22-25 lies inside 20-30, so up must still be held
    // at 30 although the inner range ended at 25. The last range needs frame numbers wider than 32
    // bits.
    ASSERT_TRUE(wnd::KeyScript::Parse(
        "20-30:up;2-4:up;5-6:up;22-25:up;40-40:up;0-0:down;100000000000-100000000001:down", &script, &error))
        << error;
    const std::pair<int64_t, bool> upCases[] = {{1, false}, {2, true},   {6, true},  {7, false},  {19, false},
                                                {20, true}, {25, true},  {30, true}, {31, false}, {39, false},
                                                {40, true}, {41, false}, {0, false}};
    for (const auto& [frame, held] : upCases) EXPECT_EQ(script.IsHeld(wnd::VK_UP, frame), held) << "up at " << frame;
    const std::pair<int64_t, bool> downCases[] = {
        {0, true}, {1, false}, {99999999999, false}, {100000000000, true}, {100000000001, true}, {100000000002, false}};
    for (const auto& [frame, held] : downCases)
        EXPECT_EQ(script.IsHeld(wnd::VK_DOWN, frame), held) << "down at " << frame;
}

TEST(KeyScriptTest, AnEmptyScriptHoldsNothing) {
    wnd::KeyScript script;
    std::string error;
    // Entries of nothing but whitespace are skipped rather than refused, so parsing succeeds with
    // no ranges.
    ASSERT_TRUE(wnd::KeyScript::Parse(" ;\n", &script, &error));
    EXPECT_TRUE(script.Ranges().empty());
}

TEST(KeyScriptTest, MalformedScriptsAreRefusedWithTheReason) {
    // Each reason is only a fragment of the message. A missing key list counts as one key with an
    // empty name, and key names are case-sensitive, so "Up" is unknown while "up" parses.
    const std::pair<const char*, const char*> bad[] = {
        {"0-3", "expected FROM-TO:keys"}, {"3-1:up", "ends before it starts"}, {"a-3:up", "whole numbers"},
        {"-1-3:up", "whole numbers"},     {"0-3:", "unknown key \"\""},        {"0-3:up,fire", "unknown key \"fire\""},
        {"0-3:Up", "unknown key \"Up\""},
    };
    for (const auto& [text, reason] : bad) {
        wnd::KeyScript script;
        std::string error;
        EXPECT_FALSE(wnd::KeyScript::Parse(text, &script, &error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << ": " << error;
    }
}

}  // namespace
