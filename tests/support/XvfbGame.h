#pragma once

// Starts a game program on an X display (the Xvfb server of HELIXMERE_XVFB_DISPLAY), finds its
// window and sends it keys with xdotool. Keys are held for a moment: the game reads the key
// state once a frame.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// What a shell command printed on its standard output.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

class XvfbGame {
public:
    explicit XvfbGame(std::string display) : display_(std::move(display)) {}
    ~XvfbGame() { Kill(); }
    XvfbGame(const XvfbGame&) = delete;
    XvfbGame& operator=(const XvfbGame&) = delete;

    // The display named by HELIXMERE_XVFB_DISPLAY, or "" when it is unset.
    static std::string DisplayFromEnvironment() {
        const char* display = std::getenv("HELIXMERE_XVFB_DISPLAY");
        return display != nullptr ? display : "";
    }

    // Starts `program` in `workingDirectory` with the display, SDL's X11 video and dummy audio
    // and the extra variables given (name, value; an empty value unsets).
    bool Start(const std::string& program, const std::string& workingDirectory,
               const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        Kill();
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            for (const auto& [name, value] : environment) {
                if (value.empty()) unsetenv(name.c_str());
                else setenv(name.c_str(), value.c_str(), 1);
            }
            if (chdir(workingDirectory.c_str()) != 0) _exit(126);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid_ > 0;
    }

    // The game's visible window "Helixmere", waiting up to `limit` for it; "" when none came
    // or the game ended.
    std::string WaitForWindow(std::chrono::milliseconds limit) {
        using namespace std::chrono_literals;
        for (auto waited = 0ms; waited < limit; waited += 50ms) {
            const std::string ids =
                Xdotool("search --onlyvisible --pid " + std::to_string(pid_) + " --name '^Helixmere$'");
            if (!ids.empty()) return ids.substr(0, ids.find('\n'));
            if (!Running()) return {};
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    std::string Xdotool(const std::string& args) const {
        return CommandOutput("DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null");
    }

    void Hold(const std::string& key, std::chrono::milliseconds time) const {
        Xdotool("keydown " + key);
        std::this_thread::sleep_for(time);
        Xdotool("keyup " + key);
    }

    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
        status_ = status;
        pid_ = -1;
        return false;
    }

    // Sends `signal` and returns the exit status once the game ended within `limit`, else -1.
    int Stop(int signal, std::chrono::milliseconds limit) {
        using namespace std::chrono_literals;
        if (pid_ > 0) kill(pid_, signal);
        for (auto waited = 0ms; waited < limit; waited += 50ms) {
            if (!Running()) return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t Pid() const { return pid_; }

private:
    std::string display_;
    pid_t pid_ = -1;
    int status_ = 0;
};

}  // namespace testsupport
