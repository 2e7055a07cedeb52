// Where the back buffer goes in the window by scaling mode, and when it is drawn sharp.

#include <gtest/gtest.h>

#include "platform/window/PresentScaling.h"

namespace {

using wnd::ScalingMode;

struct PlaceCase {
    ScalingMode mode;
    int areaWidth, areaHeight;
    wnd::PresentRect expected;
};

TEST(PresentScalingTest, ThePictureIsPlacedByModeCentredWithBarsAround) {
    const PlaceCase cases[] = {
        // Same size: every mode fills the area exactly, nearest.
        {ScalingMode::Stretch, 480, 360, {0, 0, 480, 360, true}},
        {ScalingMode::Aspect, 480, 360, {0, 0, 480, 360, true}},
        {ScalingMode::Integer, 480, 360, {0, 0, 480, 360, true}},
        // Wider than 4:3: pillarbox; taller: letterbox; not a multiple: linear.
        {ScalingMode::Aspect, 1000, 600, {100, 0, 800, 600, false}},
        {ScalingMode::Aspect, 700, 900, {0, 187, 700, 525, false}},
        {ScalingMode::Stretch, 1000, 600, {0, 0, 1000, 600, false}},
        // Integer: the largest whole multiple that fits, nearest.
        {ScalingMode::Integer, 1000, 760, {20, 20, 960, 720, true}},
        {ScalingMode::Integer, 1919, 1080, {239, 0, 1440, 1080, true}},
        // Integer in an area smaller than the picture: 1x, cut evenly.
        {ScalingMode::Integer, 400, 300, {-40, -30, 480, 360, true}},
        // Aspect at exactly twice the size is a whole multiple.
        {ScalingMode::Aspect, 960, 800, {0, 40, 960, 720, true}},
        // Stretch at whole multiples on each axis stays sharp.
        {ScalingMode::Stretch, 960, 1080, {0, 0, 960, 1080, true}},
        // Nothing to place into.
        {ScalingMode::Aspect, 0, 300, {0, 0, 0, 0, false}},
    };
    for (const PlaceCase& c : cases) {
        const wnd::PresentRect r = wnd::PlacePicture(c.mode, 480, 360, c.areaWidth, c.areaHeight);
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.areaWidth << "x" << c.areaHeight);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        EXPECT_EQ(r.nearest, c.expected.nearest);
    }
}

TEST(PresentScalingTest, AspectKeepsTheShapeWithinOnePixelAtAnySize) {
    for (int w = 100; w <= 2000; w += 37)
        for (int h = 100; h <= 1500; h += 41) {
            const wnd::PresentRect r = wnd::PlacePicture(ScalingMode::Aspect, 480, 360, w, h);
            ASSERT_TRUE(r.width == w || r.height == h) << w << "x" << h;
            ASSERT_LE(r.width, w);
            ASSERT_LE(r.height, h);
            // width / height = 4 / 3 within one pixel of either side.
            ASSERT_LE(std::abs(r.width * 3 - r.height * 4), 4) << w << "x" << h;
        }
}

TEST(PresentScalingTest, ModesAreNamedAsTheSettingsNameThem) {
    EXPECT_EQ(wnd::ScalingModeFromName("stretch"), ScalingMode::Stretch);
    EXPECT_EQ(wnd::ScalingModeFromName("aspect"), ScalingMode::Aspect);
    EXPECT_EQ(wnd::ScalingModeFromName("integer"), ScalingMode::Integer);
    EXPECT_FALSE(wnd::ScalingModeFromName("Aspect ").has_value());
    EXPECT_FALSE(wnd::ScalingModeFromName("").has_value());
}

}  // namespace
