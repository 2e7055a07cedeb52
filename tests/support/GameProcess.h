#pragma once

// The helixmere program on an X display, for the tests that start the real game: a launcher
// that runs it with SDL's X11 driver, no sound and its message boxes written to a log in a
// folder of its own (HELIXMERE_MESSAGE_LOG), so that no test ever waits on a modal box; and an
// Xvfb server of the test's own whose screen is kept in a file, to take pictures of the window.

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Picture.h"
#include "support/TempDir.h"

namespace testsupport {

// What a shell command printed on standard output.
inline std::string ShellOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

inline std::string Xdotool(const std::string& display, const std::string& args) {
    return ShellOutput("DISPLAY=" + display + " xdotool " + args + " 2>/dev/null");
}

// The display of the Xvfb server the test script starts for the window tests, shared by them
// one at a time; empty when it is not set.
inline std::string SharedXvfbDisplay() {
    const char* display = std::getenv("HELIXMERE_XVFB_DISPLAY");
    return display != nullptr ? display : "";
}

// A left click at (x, y) of `window`, raised first (other tests' windows may share the
// display), the button held long enough for at least one frame to see it.
inline void ClickWindow(const std::string& display, const std::string& window, int x, int y) {
    Xdotool(display, "windowraise " + window);
    Xdotool(display, "mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Xdotool(display, "mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Xdotool(display, "mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// `key` held down for `time`, then let go; sent to `window` itself when one is named (it then
// arrives wherever the keyboard focus of the display is), else to the window under the pointer.
inline void HoldKey(const std::string& display, const std::string& key, std::chrono::milliseconds time,
                    const std::string& window = {}) {
    const std::string target = window.empty() ? "" : "--window " + window + " ";
    Xdotool(display, "keydown " + target + key);
    std::this_thread::sleep_for(time);
    Xdotool(display, "keyup " + target + key);
}

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The game program, started on `display`; killed at the end if it still runs.
class GameProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    struct Launch {
        std::string program = HELIXMERE_BINARY_DIR "/helixmere";
        std::string workingDirectory = HELIXMERE_SOURCE_DIR;
        // Set last, so they may override anything; an empty value unsets.
        Environment environment;
        // The game's command line after the program name.
        std::vector<std::string> arguments;
        // The window's title as a pattern of xdotool's search.
        std::string windowName = "^Helixmere$";
    };

    explicit GameProcess(std::string display) : display_(std::move(display)) {}
    ~GameProcess() { Kill(); }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    static const char* BuiltProgram() { return HELIXMERE_BINARY_DIR "/helixmere"; }

    // Starts the game (by default the built one from the repository root). The renderer is the
    // machine's own unless the environment chooses one.
    void Start() { Start(Launch{}); }
    void Start(const Launch& launch) {
        Kill();
        windowName_ = launch.windowName;
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("HELIXMERE_MESSAGE_LOG", MessageLog().c_str(), 1);
            unsetenv("GALLIUM_DRIVER");
            unsetenv("LIBGL_ALWAYS_SOFTWARE");
            for (const auto& [name, value] : launch.environment) {
                if (value.empty())
                    unsetenv(name.c_str());
                else
                    setenv(name.c_str(), value.c_str(), 1);
            }
            if (chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
            std::vector<char*> argv{const_cast<char*>(launch.program.c_str())};
            for (const std::string& a : launch.arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(launch.program.c_str(), argv.data());
            _exit(127);
        }
    }

    // The game's window titled "Helixmere", with its place on the screen; empty when there is
    // none. `onlyVisible` leaves out the windows it made and dropped while starting.
    std::string Window(bool onlyVisible = true, WindowGeometry* geometry = nullptr) {
        if (pid_ <= 0) return {};
        const std::string ids =
            Xdotool(display_, std::string("search --all") + (onlyVisible ? " --onlyvisible" : "") + " --pid " +
                                  std::to_string(pid_) + " --name '" + windowName_ + "'");
        std::istringstream lines(ids);
        for (std::string id; std::getline(lines, id);) {
            if (id.empty()) continue;
            if (geometry == nullptr) return id;
            const std::string text = Xdotool(display_, "getwindowgeometry " + id);
            lastGeometry_ = text;
            WindowGeometry g;
            const size_t at = text.find("Position:"), size = text.find("Geometry:");
            if (at == std::string::npos || size == std::string::npos ||
                std::sscanf(text.c_str() + at, "Position: %d,%d", &g.x, &g.y) != 2 ||
                std::sscanf(text.c_str() + size, "Geometry: %dx%d", &g.width, &g.height) != 2)
                continue;
            *geometry = g;
            return id;
        }
        return {};
    }

    // Waits for the window; empty when it did not appear in time or the game ended first.
    std::string WaitForWindow(std::chrono::milliseconds limit, bool onlyVisible = true) {
        for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
            const std::string id = Window(onlyVisible);
            if (!id.empty()) return id;
            if (Exited()) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }

    // True once the game has ended (its status is then kept for WaitForExit).
    bool Exited() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = status;
        pid_ = -1;
        return true;
    }

    // The exit status once the game ended within the time, or -1.
    int WaitForExit(std::chrono::milliseconds limit) {
        for (auto until = std::chrono::steady_clock::now() + limit;;) {
            if (Exited()) return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
            if (std::chrono::steady_clock::now() >= until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void Signal(int signal) const {
        if (pid_ > 0) kill(pid_, signal);
    }

    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    pid_t Pid() const { return pid_; }
    // The file the game writes its message boxes to, one record a box.
    std::string MessageLog() const { return (folder_.Path() / "messages.log").string(); }
    // What it holds; empty when the game showed no box.
    std::string Messages() const {
        std::ifstream in(MessageLog(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    const std::string& LastGeometry() const { return lastGeometry_; }

private:
    std::string display_;
    std::string windowName_ = "^Helixmere$";
    TempDir folder_;
    pid_t pid_ = -1;
    int status_ = 0;
    std::string lastGeometry_;  // what the last Window() with a geometry found
};

// An Xvfb server of its own on a free display number; its screen is kept in a file (XWD), which
// is how pictures are taken.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool Available() {
        return !ShellOutput("command -v Xvfb").empty() && !ShellOutput("command -v xdotool").empty();
    }

    // Starts the server on the first display number from 140 that it can take; false (with the
    // reason) when none came up. Xvfb says through a pipe (-displayfd) when it listens, and
    // closes it when it gives up (another server took the number first), so tests that start
    // at once never share a server.
    bool Start(std::string* why) {
        const std::string screenDir = screenDir_.Path().string();
        for (int n = 140; n < 200; ++n) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            const std::string display = ":" + std::to_string(n);
            int ready[2];
            if (pipe(ready) != 0) break;
            pid_ = fork();
            if (pid_ == 0) {
                close(ready[0]);
                const std::string fd = std::to_string(ready[1]);
                execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-fbdir", screenDir.c_str(),
                       "-nolisten", "tcp", "-noreset", "-displayfd", fd.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            close(ready[1]);
            std::string said;
            pollfd wait{ready[0], POLLIN, 0};
            char buffer[16];
            while (said.find('\n') == std::string::npos && poll(&wait, 1, 10000) > 0) {
                const ssize_t got = read(ready[0], buffer, sizeof buffer);
                if (got <= 0) break;
                said.append(buffer, static_cast<size_t>(got));
            }
            close(ready[0]);
            if (said.find('\n') != std::string::npos) {
                display_ = display;
                return true;
            }
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        *why = "Xvfb did not start on any display from :140 to :199";
        return false;
    }

    const std::string& Display() const { return display_; }

    // A part of the screen; empty when it lies outside or the screen file cannot be read.
    Picture Capture(const WindowGeometry& g) const {
        Picture picture;
        std::ifstream in(screenDir_.Path() / "Xvfb_screen0", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        if (bytes.size() < 100) return picture;
        const uint32_t headerSize = Be32(bytes, 0), screenWidth = Be32(bytes, 16), screenHeight = Be32(bytes, 20);
        const uint32_t bitsPerPixel = Be32(bytes, 44), bytesPerLine = Be32(bytes, 48), colours = Be32(bytes, 76);
        const size_t pixels = headerSize + size_t{colours} * 12;
        if (bitsPerPixel != 32 || g.x < 0 || g.y < 0 || g.width <= 0 || g.height <= 0 ||
            g.x + g.width > static_cast<int>(screenWidth) || g.y + g.height > static_cast<int>(screenHeight) ||
            bytes.size() < pixels + size_t{bytesPerLine} * screenHeight)
            return picture;
        picture.width = g.width;
        picture.height = g.height;
        picture.rgba.resize(static_cast<size_t>(g.width) * g.height * 4);
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                // Pixels in the server's order: blue, green, red, unused.
                const uint8_t* p = &bytes[pixels + static_cast<size_t>(g.y + row) * bytesPerLine + (g.x + col) * 4];
                uint8_t* q = &picture.rgba[(static_cast<size_t>(row) * g.width + col) * 4];
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                q[3] = 255;
            }
        return picture;
    }

private:
    static uint32_t Be32(const std::vector<uint8_t>& bytes, size_t at) {
        return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
               uint32_t{bytes[at + 3]};
    }

    TempDir screenDir_;
    std::string display_;
    pid_t pid_ = -1;
};

}  // namespace testsupport
