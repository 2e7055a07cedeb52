// The game window on OpenGL (SDL's offscreen driver): the menu bar over the black client area.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/Screenshot.h"
#include "shell/AppShell.h"

namespace {

// The shell with a frame that only clears the back buffer black.
class BlackApp final : public CAppShell {
public:
    BlackApp() : CAppShell(Platform()) {
        windowTitle = "Helixmere";
        useDepthBuffer = true;
    }
    gfx::Result Render() override {
        device->Clear(0, 1.0f, 0);
        if (gfx::Succeeded(device->BeginScene())) device->EndScene();
        return gfx::kOk;
    }

private:
    static wnd::Platform Platform() {
        wnd::Platform platform = wnd::CreateSdlPlatform();
        platform.boxes = std::make_unique<wnd::RecordingMessageBoxes>();  // the reference-device notice
        return platform;
    }
};

class GlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
};

struct Pixel {
    uint8_t r, g, b;
};

TEST_F(GlWindowTest, TheGameWindowShowsTheMenuBarAboveTheBlackBackBuffer) {
    BlackApp app;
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

TEST_F(GlWindowTest, AModalLoopRedrawsTheWindowUntilItsFrameFunctionSaysStop) {
    BlackApp app;
    ASSERT_EQ(app.Create(), gfx::kOk);

    int frames = 0;
    EXPECT_TRUE(app.Windows().RunModal(app.GetWindow(), [&] { return ++frames < 3; }));
    EXPECT_EQ(frames, 3);
    // No message reached the game meanwhile, and the game goes on afterwards.
    EXPECT_TRUE(app.GetWindow()->IsAlive());
    app.Windows().PostMessage(app.GetWindow(), wnd::WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
    // Without a window there is no modal to show.
    EXPECT_FALSE(app.Windows().RunModal(app.GetWindow(), [] { return true; }));
}

}  // namespace
