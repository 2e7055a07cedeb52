// The real game on Mesa's slow reference rasteriser (softpipe) in a real X window: it warns that
// it is switching to the reference rasterizer, and then runs all the same — the title picture
// shows and space starts a game. The warning goes to the game's message log, so the test never
// waits on the box. Names start with Gl: OpenGL drivers leak in ways leak checking cannot excuse.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/window/MessageBox.h"
#include "shell/AppErrors.h"
#include "support/GameProcess.h"

namespace {

using namespace std::chrono_literals;

bool LitBySoftpipe(const uint8_t* p) { return p[0] + p[1] + p[2] > 150; }
bool Yellow(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; }

TEST(GlXvfbSoftpipeTest, WarnsThenRuns) {
    if (!testsupport::XvfbServer::Available()) GTEST_SKIP() << "Xvfb and xdotool are needed";
    ASSERT_TRUE(std::filesystem::exists(testsupport::GameProcess::BuiltProgram()))
        << "the helixmere program is not built";
    testsupport::XvfbServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    testsupport::GameProcess game(server.Display());
    testsupport::GameProcess::Launch launch;
    launch.environment = {{"GALLIUM_DRIVER", "softpipe"}};
    game.Start(launch);
    ASSERT_FALSE(game.WaitForWindow(30s).empty()) << "the game window did not appear";

    // The device list is built before the window: by now the one box has been answered.
    const std::string warning =
        wnd::MessageLogRecord("Helixmere", wnd::MessageBoxIcon::Warning,
                              ErrorMessage(kErrNoHardwareDevice, ErrorOutcome::SwitchingToReference));
    EXPECT_EQ(game.Messages(), warning);

    // The title picture fills the client area below the menu bar (the back buffer's 360 rows).
    const auto capture = [&] {
        testsupport::WindowGeometry g;
        const std::string window = game.Window(true, &g);
        // Keys go to the window under the pointer (there is no window manager).
        if (!window.empty()) testsupport::Xdotool(server.Display(), "mousemove --window " + window + " 240 300");
        return window.empty() ? testsupport::Picture{} : server.Capture(g);
    };
    testsupport::Picture title;
    for (int i = 0; i < 300; ++i) {
        title = capture();
        if (title.height > 360 && title.Count(0, title.height - 360, title.width, title.height, LitBySoftpipe) > 5000)
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_GT(title.height, 360) << "the game's window: " << game.LastGeometry();
    const int bar = title.height - 360;
    ASSERT_GT(title.Count(0, bar, title.width, title.height, LitBySoftpipe), 5000) << "no title picture";

    // Space starts a game: the yellow score line appears. Pressed again while the loading
    // picture still shows.
    bool started = false;
    for (int attempt = 0; attempt < 20 && !started; ++attempt) {
        testsupport::HoldKey(server.Display(), "space", 300ms);
        std::this_thread::sleep_for(700ms);
        const testsupport::Picture now = capture();
        started = now.height == title.height && now.Count(10, bar + 27, 150, bar + 45, Yellow) > 50;
    }
    EXPECT_TRUE(started) << "space did not start a game";

    game.Signal(SIGTERM);  // SDL turns it into a quit request, as the close box is
    EXPECT_EQ(game.WaitForExit(20s), 0);
    EXPECT_EQ(game.Messages(), warning) << "one box only";
}

}  // namespace
