// The real game's window under X: Alt+Enter goes to desktop full screen and back, and at a
// window size that is no multiple of 480 x 360 each scaling mode puts the picture where it
// belongs, black bars around it, its shape kept within a pixel (aspect, integer). The picture
// is found by the title picture's lit part, whose place in the back buffer the simulator gives.
// Names start with Gl: the game draws with OpenGL.

#include <gtest/gtest.h>

#include <stb_image.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "platform/window/PresentScaling.h"
#include "support/GameProcess.h"
#include "support/SimRun.h"

namespace {

using namespace std::chrono_literals;

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
    bool Empty() const { return x1 < 0; }
};

bool LitAfterScaling(const uint8_t* p) { return p[0] + p[1] + p[2] > 60; }

Box LitBox(const uint8_t* rgba, int width, int x0, int y0, int x1, int y1) {
    Box b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (LitAfterScaling(rgba + (static_cast<size_t>(y) * width + x) * 4)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

class GlXvfbScalingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::SharedXvfbDisplay().empty()) GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set";
        if (!testsupport::XvfbServer::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
        std::string why;
        ASSERT_TRUE(server_.Start(&why)) << why;
        dir_ = testsupport::FreshTestDir("xvfb-scaling");
        // Where the title picture is lit in the 480 x 360 back buffer.
        const std::string shot = (dir_ / "title.png").string();
        ASSERT_EQ(testsupport::RunSim({"--gl", "--no-auto-start", "--shot", "title:" + shot}, dir_), 0)
            << testsupport::Slurp(dir_ / "err");
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(w, 480);
        ASSERT_EQ(h, 360);
        title_ = LitBox(pixels, w, 0, 0, w, h);
        stbi_image_free(pixels);
        ASSERT_FALSE(title_.Empty());
    }

    std::string Start(testsupport::GameProcess& game, const std::string& scaling) {
        const std::filesystem::path config = dir_ / ("config-" + scaling);
        std::filesystem::create_directories(config / "helixmere");
        std::ofstream(config / "helixmere" / "helixmere.conf")
            << "# the test's settings\nscaling = " << scaling << "\n";
        testsupport::GameProcess::Launch launch;
        launch.environment = {{"XDG_CONFIG_HOME", config.string()}};
        game.Start(launch);
        return game.WaitForWindow(15s, false);
    }

    testsupport::WindowGeometry Geometry(testsupport::GameProcess& game) {
        testsupport::WindowGeometry g;
        game.Window(false, &g);
        return g;
    }

    // Waits until the window has the size.
    bool Resized(testsupport::GameProcess& game, int width, int height) {
        for (int i = 0; i < 60; ++i) {
            const testsupport::WindowGeometry g = Geometry(game);
            if (g.width == width && g.height == height) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Sizes the window and waits until it keeps the size for a while: a game still setting up its
    // window may size it once more after it appears, so the size is asked again until it holds.
    bool ResizeAndSettle(testsupport::GameProcess& game, const std::string& window, int width, int height) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            testsupport::Xdotool(server_.Display(),
                                 "windowsize " + window + " " + std::to_string(width) + " " + std::to_string(height));
            if (!Resized(game, width, height)) continue;
            std::this_thread::sleep_for(800ms);  // a few title pictures at the new size
            const testsupport::WindowGeometry g = Geometry(game);
            if (g.width == width && g.height == height) return true;
        }
        return false;
    }

    bool WindowManagerRuns() {
        return testsupport::ShellOutput("DISPLAY=" + server_.Display() +
                                        " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                   .find("window id") != std::string::npos;
    }

    void KeyCombo(const std::string& window, const std::string& keys) {
        testsupport::Xdotool(server_.Display(), "keydown --window " + window + " " + keys);
        std::this_thread::sleep_for(150ms);
        testsupport::Xdotool(server_.Display(), "keyup --window " + window + " " + keys);
        std::this_thread::sleep_for(300ms);
    }

    testsupport::XvfbServer server_;
    std::filesystem::path dir_;
    Box title_;
};

TEST_F(GlXvfbScalingTest, AltEnterTogglesFullScreenAndEachModePlacesThePictureWithBlackBars) {
    constexpr int kWidth = 700, kHeight = 500;  // no multiple of 480 x 360, nor of its shape
    for (const std::string mode : {"stretch", "integer", "aspect"}) {
        SCOPED_TRACE(mode);
        testsupport::GameProcess game(server_.Display());
        const std::string window = Start(game, mode);
        ASSERT_FALSE(window.empty()) << "the game window did not appear";
        // At the screen's corner, so that the whole window can be read back.
        testsupport::Xdotool(server_.Display(), "windowmove " + window + " 0 0");
        ASSERT_TRUE(ResizeAndSettle(game, window, kWidth, kHeight)) << game.LastGeometry();

        const testsupport::WindowGeometry g = Geometry(game);
        ASSERT_EQ(g.width, kWidth) << game.LastGeometry();
        // A slow start (the sanitizer build) may still show the loading picture: read the window
        // until the title's lit part stands where the placement puts its left edge.
        testsupport::Picture picture;
        int bar = 0, areaHeight = 0, top = 0;
        wnd::PresentRect r{};
        for (int attempt = 0; attempt < 30; ++attempt) {
            picture = server_.Capture(g);
            ASSERT_EQ(picture.width, kWidth);
            // The menu bar: light rows at the top, down to the first dark pixel in the middle.
            bar = 0;
            while (bar < picture.height && LitAfterScaling(picture.At(picture.width / 2, bar))) ++bar;
            if (bar <= 10 || bar >= 60) {  // not drawn yet
                std::this_thread::sleep_for(500ms);
                continue;
            }
            areaHeight = picture.height - bar;
            r = wnd::PlacePicture(*wnd::ScalingModeFromName(mode), 480, 360, kWidth, areaHeight);
            top = bar + areaHeight - r.y - r.height;  // GL rows count from the bottom
            const Box early = LitBox(picture.rgba.data(), picture.width, 0, bar, kWidth, bar + areaHeight);
            if (!early.Empty() && std::abs(early.x0 - (r.x + title_.x0 * r.width / 480.0)) <= 2.0) break;
            std::this_thread::sleep_for(500ms);
        }
        ASSERT_GT(bar, 10);
        ASSERT_LT(bar, 60);

        // Bars: nothing lit outside the picture's rectangle.
        const int lit = picture.Count(0, bar, kWidth, bar + areaHeight, LitAfterScaling);
        const int litInside = picture.Count(r.x, top, r.x + r.width, top + r.height, LitAfterScaling);
        EXPECT_EQ(lit, litInside) << "lit pixels in the bars";

        // The title's lit part lands where the placement puts it, scaled alike on both axes.
        const Box seen = LitBox(picture.rgba.data(), picture.width, 0, bar, kWidth, bar + areaHeight);
        ASSERT_FALSE(seen.Empty());
        const double sx = r.width / 480.0, sy = r.height / 360.0;
        EXPECT_NEAR(seen.x0, r.x + title_.x0 * sx, 2.0);
        EXPECT_NEAR(seen.x1, r.x + (title_.x1 + 1) * sx - 1, 2.0);
        EXPECT_NEAR(seen.y0, top + title_.y0 * sy, 2.0);
        EXPECT_NEAR(seen.y1, top + (title_.y1 + 1) * sy - 1, 2.0);
        if (mode != "stretch") {
            const double width = seen.x1 - seen.x0 + 1, height = seen.y1 - seen.y0 + 1;
            const double titleWidth = title_.x1 - title_.x0 + 1, titleHeight = title_.y1 - title_.y0 + 1;
            EXPECT_LE(std::abs(width - height * titleWidth / titleHeight), 1.5) << "the picture's shape";
        } else {
            EXPECT_EQ(r.width, kWidth);
            EXPECT_EQ(r.height, areaHeight);
        }
        if (mode == "aspect") {
            // Desktop full screen covers the screen; the second Alt+Enter gives the window back. Full
            // screen is the window manager's to grant: on a bare X server nothing can change size.
            KeyCombo(window, "alt+Return");
            if (WindowManagerRuns()) {
                EXPECT_TRUE(Resized(game, 800, 600)) << "full screen: " << game.LastGeometry();
            }
            KeyCombo(window, "alt+Return");
            EXPECT_TRUE(Resized(game, kWidth, kHeight)) << "windowed again: " << game.LastGeometry();
        }
        game.Signal(SIGTERM);
        EXPECT_EQ(game.WaitForExit(15s), 0);
    }
}

}  // namespace
