// The real game in a real X window (the Xvfb server that test.sh starts): "Exit" in the menu
// and a quit request end the process with status 0. Names start with Gl: the game draws with
// OpenGL, whose drivers leak in ways leak checking cannot excuse.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

class GlXvfbGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("HELIXMERE_XVFB_DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set (test.sh starts Xvfb and sets it)";
        display_ = display;
        // An X server without -noreset resets (pointer and all) whenever its last client leaves;
        // one connection held open for the whole test keeps it from resetting between commands.
        keeper_ = fork();
        if (keeper_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            execlp("xdotool", "xdotool", "sleep", "600", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    void TearDown() override {
        Kill();
        if (keeper_ > 0) {
            kill(keeper_, SIGKILL);
            waitpid(keeper_, nullptr, 0);
        }
    }

    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    // Starts the game on the Xvfb display and waits for its window; returns the X window id.
    std::string StartGame() {
        Kill();
        // With no window manager the window only learns of the pointer when it enters: park
        // it outside the window's place first.
        Xdotool("mousemove 0 0");
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const char* game = HELIXMERE_BINARY_DIR "/helixmere";
            execl(game, game, static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            const std::string id = Xdotool("search --all --pid " + std::to_string(pid_) + " --name '^Helixmere$'");
            if (!id.empty()) {
                // The window is there; give the first frames a moment to draw the bar.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return id.substr(0, id.find('\n'));
            }
            if (Exited()) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }

    std::string Xdotool(const std::string& args) {
        const std::string command = "DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p)) out += buffer;
            pclose(p);
        }
        return out;
    }

    void Click(const std::string& window, int x, int y) {
        Xdotool("windowraise " + window);  // other tests' windows may share the display
        Xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Xdotool("mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // seen by at least one frame
        Xdotool("mouseup 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    bool Exited() {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = status;
        pid_ = -1;
        return true;
    }

    // The exit status once the game ended within the time, or -1.
    int WaitForExit(int milliseconds) {
        for (int waited = 0; waited < milliseconds; waited += 50) {
            if (Exited()) return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    std::string display_;
    pid_t pid_ = -1;
    pid_t keeper_ = -1;
    int status_ = 0;
};

// One test case, so that no two of these games share the display's pointer at once.
TEST_F(GlXvfbGameTest, ExitInTheMenuAndAQuitRequestEachEndTheGameWithStatusZero) {
    std::string window = StartGame();
    ASSERT_FALSE(window.empty()) << "the game window did not appear";
    // The first frames may still be building the overlay's glyphs: try the menu a few times.
    int status = -1;
    for (int attempt = 0; attempt < 5 && status < 0; ++attempt) {
        Click(window, 240, 200);  // closes a menu left open by an earlier attempt
        Click(window, 35, 10);    // " File"
        Click(window, 35, 32);    // "Exit", the menu's first item
        status = WaitForExit(3000);
    }
    EXPECT_EQ(status, 0) << "Exit";

    window = StartGame();
    ASSERT_FALSE(window.empty()) << "the game window did not appear";
    kill(pid_, SIGTERM);  // SDL turns it into a quit request, as the close box is
    EXPECT_EQ(WaitForExit(10000), 0) << "quit request";
}

}  // namespace
