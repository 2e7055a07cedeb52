// The game binary played in a real X window: the title picture, space starts a game, Shift
// fires and an arrow steers, and the pictures show the ship, its shots, the bars and the yellow
// score line; a quit request ends the process with status 0. The test runs its own Xvfb server
// whose screen is kept in a file (XWD format), which is how the pictures are taken. Names start
// with Gl: the game draws with OpenGL, whose drivers leak in ways leak checking cannot excuse.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/Screenshot.h"

namespace {

using namespace std::chrono_literals;

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

uint32_t Be32(const std::vector<uint8_t>& bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           uint32_t{bytes[at + 3]};
}

// A part of the screen as top-down RGBA rows.
struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    template <typename Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }
};

bool Lit(const uint8_t* p) { return p[0] + p[1] + p[2] > 150; }
bool Yellow(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; }
bool Green(const uint8_t* p) { return p[1] > 100 && p[1] > 2 * p[0] && p[1] > 2 * p[2]; }
bool Cyan(const uint8_t* p) { return p[2] > 160 && p[1] > 140 && p[0] < 130; }

class GlXvfbPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (Output("command -v Xvfb").empty() || Output("command -v xdotool").empty())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_TRUE(std::filesystem::exists(HELIXMERE_BINARY_DIR "/helixmere")) << "the helixmere program is not built";
        char pattern[] = "/tmp/helixmere-xvfb-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        screenDir_ = pattern;
        for (int n = 140; n < 200 && display_.empty(); ++n)
            if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
                !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                display_ = ":" + std::to_string(n);
        ASSERT_FALSE(display_.empty()) << "no free X display number";
        server_ = fork();
        if (server_ == 0) {
            execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "800x600x24", "-fbdir", screenDir_.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start on " << display_;
    }

    void TearDown() override {
        Stop(game_, SIGKILL);
        Stop(server_, SIGTERM);
        std::error_code ec;
        if (!screenDir_.empty()) std::filesystem::remove_all(screenDir_, ec);
    }

    static void Stop(pid_t& pid, int signal) {
        if (pid <= 0) return;
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    std::string Xdotool(const std::string& args) { return Output("DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null"); }

    // Starts the game from the repository root and waits for its window.
    bool StartGame() {
        game_ = fork();
        if (game_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (chdir(HELIXMERE_SOURCE_DIR) != 0) _exit(126);
            const char* game = HELIXMERE_BINARY_DIR "/helixmere";
            execl(game, game, static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            if (!Window().empty()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The game's window that is on the screen now (windows it made and dropped while starting
    // no longer have a place), with its position and size.
    std::string Window(int* x = nullptr, int* y = nullptr, int* w = nullptr, int* h = nullptr) {
        const std::string ids = Xdotool("search --onlyvisible --pid " + std::to_string(game_) + " --name '^Helixmere$'");
        size_t from = 0;
        for (size_t end = ids.find('\n'); end != std::string::npos; from = end + 1, end = ids.find('\n', from)) {
            const std::string id = ids.substr(from, end - from);
            const std::string geometry = Xdotool("getwindowgeometry " + id);
            lastGeometry_ = geometry;
            int px = 0, py = 0, pw = 0, ph = 0;
            const size_t at = geometry.find("Position:"), size = geometry.find("Geometry:");
            if (at == std::string::npos || size == std::string::npos ||
                std::sscanf(geometry.c_str() + at, "Position: %d,%d", &px, &py) != 2 ||
                std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &pw, &ph) != 2)
                continue;
            if (x) *x = px;
            if (y) *y = py;
            if (w) *w = pw;
            if (h) *h = ph;
            return id;
        }
        return {};
    }

    // The window's client area from the server's screen file.
    Picture Capture() {
        Picture picture;
        int x = 0, y = 0, w = 0, h = 0;
        if (Window(&x, &y, &w, &h).empty()) return picture;
        std::ifstream in(screenDir_ + "/Xvfb_screen0", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        if (bytes.size() < 100) return picture;
        const uint32_t headerSize = Be32(bytes, 0), screenWidth = Be32(bytes, 16), screenHeight = Be32(bytes, 20);
        const uint32_t bitsPerPixel = Be32(bytes, 44), bytesPerLine = Be32(bytes, 48), colours = Be32(bytes, 76);
        const size_t pixels = headerSize + size_t{colours} * 12;
        if (bitsPerPixel != 32 || x < 0 || y < 0 || x + w > static_cast<int>(screenWidth) ||
            y + h > static_cast<int>(screenHeight) || bytes.size() < pixels + size_t{bytesPerLine} * screenHeight)
            return picture;
        picture.width = w;
        picture.height = h;
        picture.rgba.resize(static_cast<size_t>(w) * h * 4);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                // Pixels in the server's order: blue, green, red, unused.
                const uint8_t* p = &bytes[pixels + static_cast<size_t>(y + row) * bytesPerLine + (x + col) * 4];
                uint8_t* q = &picture.rgba[(static_cast<size_t>(row) * w + col) * 4];
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                q[3] = 255;
            }
        return picture;
    }

    void Hold(const std::string& key, std::chrono::milliseconds time) {
        Xdotool("keydown " + key);
        std::this_thread::sleep_for(time);
        Xdotool("keyup " + key);
    }

    int WaitForExit(std::chrono::milliseconds limit) {
        for (auto waited = 0ms; waited < limit; waited += 50ms) {
            int status = 0;
            if (waitpid(game_, &status, WNOHANG) == game_) {
                game_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    std::string screenDir_;
    std::string display_;
    std::string lastGeometry_;  // what the last capture found of the window
    pid_t server_ = -1;
    pid_t game_ = -1;
};

TEST_F(GlXvfbPlayTest, TitleThenSpaceStartsAGameThatShowsShipShotsBarsAndScoreAndAQuitEndsIt) {
    ASSERT_TRUE(StartGame()) << "the game window did not appear";

    // The loading and then the title picture fill the client area below the menu bar; no score
    // line yet.
    Picture title;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(100ms);
        // Keys go to the window under the pointer (there is no window manager).
        const std::string window = Window();
        if (!window.empty()) Xdotool("mousemove --window " + window + " 240 300");
        title = Capture();
        if (title.height > 360 && title.Count(0, title.height - 360, title.width, title.height, Lit) > 5000) break;
    }
    ASSERT_GT(title.height, 360) << "the game's window: " << lastGeometry_;
    const int bar = title.height - 360;  // the menu bar's height
    wnd::WritePng(HELIXMERE_BINARY_DIR "/xvfb-title.png", title.rgba, title.width, title.height);
    EXPECT_GT(title.Count(0, bar, title.width, title.height, Lit), 5000);
    EXPECT_EQ(title.Count(10, bar + 27, 150, bar + 45, Yellow), 0);

    // Space starts the game and the score line appears; a press while the loading picture still
    // shows (a slow build loads for seconds) is not seen by the title screen, so press again.
    bool started = false;
    for (int attempt = 0; attempt < 10 && !started; ++attempt) {
        Hold("space", 200ms);
        std::this_thread::sleep_for(500ms);
        const Picture now = Capture();
        started = now.height == title.height && now.Count(10, bar + 27, 150, bar + 45, Yellow) > 50;
    }
    ASSERT_TRUE(started) << "space did not start a game";
    Xdotool("keydown shift");
    Hold("Left", 500ms);
    std::this_thread::sleep_for(700ms);
    const Picture play = Capture();
    Xdotool("keyup shift");
    wnd::WritePng(HELIXMERE_BINARY_DIR "/xvfb-play.png", play.rgba, play.width, play.height);
    ASSERT_EQ(play.height, title.height);

    // The yellow score line at (10, 27) of the back buffer, the green life bar across the top.
    EXPECT_GT(play.Count(10, bar + 27, 150, bar + 45, Yellow), 50);
    EXPECT_GT(play.Count(0, bar, play.width, bar + 18, Green), 1500);
    // The ship low on the left half (it started in the middle and steered left), shots above it.
    EXPECT_GT(play.Count(0, bar + 260, 240, bar + 350, Lit), 150);
    EXPECT_GT(play.Count(0, bar + 50, play.width, bar + 300, Cyan), 30);

    kill(game_, SIGTERM);  // SDL turns it into a quit request, as the close box is
    EXPECT_EQ(WaitForExit(10s), 0);
}

}  // namespace
