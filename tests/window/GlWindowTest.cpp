// The game window on OpenGL (SDL's offscreen driver): the menu bar over the black client area.

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/GameApp.h"
#include "platform/window/Screenshot.h"

namespace {

class GlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
};

struct Pixel {
    uint8_t r, g, b;
};

TEST_F(GlWindowTest, TheGameWindowShowsTheMenuBarAboveTheBlackBackBuffer) {
    wnd::Platform platform = wnd::CreateSdlPlatform();
    platform.boxes = std::make_unique<wnd::RecordingMessageBoxes>();  // the reference-device notice
    CGameApp app(std::move(platform));
    ASSERT_EQ(app.Create(), gfx::kOk);

    std::vector<uint8_t> picture;
    int w = 0, h = 0;
    bool captured = false;
    app.SetFrameObserver([&] {
        captured = app.GetWindow()->CapturePicture(&picture, &w, &h);
        app.Windows().PostMessage(app.GetWindow(), wnd::WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(app.Run(), 0);
    ASSERT_TRUE(captured);
    wnd::WritePng(HELIXMERE_BINARY_DIR "/gl-window.png", picture, w, h);

    const int bar = h - 360;
    EXPECT_EQ(w, 480);
    EXPECT_GE(bar, 14);
    EXPECT_LE(bar, 30);
    auto at = [&](int x, int y) {
        const uint8_t* p = &picture[(static_cast<size_t>(y) * w + x) * 4];
        return Pixel{p[0], p[1], p[2]};
    };
    // The bar: a light background with dark lettering (" File", "Score", "Help").
    int light = 0, dark = 0;
    for (int y = 0; y < bar; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel p = at(x, y);
            if (p.r > 180 && p.g > 180 && p.b > 180) ++light;
            if (p.r < 90 && p.g < 90 && p.b < 90) ++dark;
        }
    EXPECT_GT(light, w * bar / 2);
    EXPECT_GT(dark, 40);
    // Everything lettered sits in the left part of the bar, where the entries are.
    int rightmostDark = 0;
    for (int y = 0; y < bar; ++y)
        for (int x = 0; x < w; ++x)
            if (at(x, y).r < 90) rightmostDark = std::max(rightmostDark, x);
    EXPECT_LT(rightmostDark, 240);
    // The client area shows the cleared back buffer.
    for (int y = bar; y < h; y += 7)
        for (int x = 0; x < w; x += 7) {
            const Pixel p = at(x, y);
            ASSERT_EQ(p.r + p.g + p.b, 0) << x << "," << y;
        }
}

}  // namespace
