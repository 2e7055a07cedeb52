#include "platform/browser/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace browser {
namespace {

// scheme ":" ... with scheme = letter *(letter / digit / "+" / "-" / "."); also keeps an
// address that starts with "-" from being read as an option.
bool HasScheme(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return false;
    }
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

struct ChildExit {
    std::mutex mutex;
    std::condition_variable exited;
    bool done = false;
    int status = 0;
};

void SetError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

}  // namespace

bool OpenUrl(const std::string& url, std::string* error, const std::string& opener) {
    if (!HasScheme(url)) {
        SetError(error, "Not a web address: " + url);
        return false;
    }
    std::string program = opener;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (spawned != 0) {
        SetError(error, "Could not start " + opener + ": " + std::strerror(spawned));
        return false;
    }

    // The opener may run as long as the browser does; a thread of its own reaps it whenever it
    // ends, and a failure within the first half second is reported here.
    auto child = std::make_shared<ChildExit>();
    try {
        std::thread([child, pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            std::lock_guard lock(child->mutex);
            child->status = status;
            child->done = true;
            child->exited.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return true;
    }
    std::unique_lock lock(child->mutex);
    if (!child->exited.wait_for(lock, std::chrono::milliseconds(500), [&] { return child->done; })) {
        return true;
    }
    if (WIFEXITED(child->status) && WEXITSTATUS(child->status) == 0) {
        return true;
    }
    SetError(error, opener + " could not open " + url);
    return false;
}

}  // namespace browser
