#pragma once

// Headless Chromium driven over its DevTools pipe (--remote-debugging-pipe: commands in on
// descriptor 3, answers and events out on 4, each message ending in a NUL), for the tests that
// look at the ranking page as a browser lays it out. Messages are read by plain text search:
// the tests ask only for a few fields.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/ranking/TestSupport.h"

namespace rankingtest {

// The flags every headless run of the browser gets; root needs the sandbox off.
inline std::vector<std::string> HeadlessChromiumFlags(const std::filesystem::path& profile) {
    std::vector<std::string> flags = {"--headless",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--no-first-run",
                                      "--disable-sync",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--user-data-dir=" + profile.string()};
    if (geteuid() == 0) flags.push_back("--no-sandbox");
    return flags;
}

class BrowserPipe {
public:
    explicit BrowserPipe(const std::filesystem::path& dir) {
        int toBrowser[2], fromBrowser[2];
        if (pipe2(toBrowser, O_CLOEXEC) != 0 || pipe2(fromBrowser, O_CLOEXEC) != 0) return;
        std::vector<std::string> args = {"chromium"};
        for (auto& flag : HeadlessChromiumFlags(dir / "profile")) args.push_back(flag);
        args.push_back("--remote-debugging-pipe");
        args.push_back("about:blank");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toBrowser[0], 3);
        posix_spawn_file_actions_adddup2(&actions, fromBrowser[1], 4);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "chromium.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (posix_spawnp(&pid_, "chromium", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toBrowser[0]);
        close(fromBrowser[1]);
        in_ = toBrowser[1];
        out_ = fromBrowser[0];
    }
    ~BrowserPipe() {
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            Wait(pid_, std::chrono::seconds(10));
        }
    }
    BrowserPipe(const BrowserPipe&) = delete;
    BrowserPipe& operator=(const BrowserPipe&) = delete;

    bool running() const { return pid_ > 0; }

    // Sends `method` with `params` (a JSON object) to `session` (empty: the browser) and
    // returns its answer, keeping the events that came before it; empty on failure.
    std::string Call(const std::string& method, const std::string& params = "{}", const std::string& session = "") {
        const int id = ++lastId_;
        std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params +
                              (session.empty() ? "" : ",\"sessionId\":\"" + session + "\"") + "}";
        message.push_back('\0');
        if (write(in_, message.data(), message.size()) != static_cast<ssize_t>(message.size())) return {};
        const std::string start = "{\"id\":" + std::to_string(id) + ",";
        for (;;) {
            std::string next = Next();
            if (next.empty()) return {};
            if (next.rfind(start, 0) == 0) return next;
            events.push_back(std::move(next));
        }
    }
    // Waits for an event named `method` (seen before or arriving now).
    bool WaitForEvent(const std::string& method) {
        const std::string name = "\"method\":\"" + method + "\"";
        for (size_t seen = 0;; ++seen) {
            while (seen >= events.size()) {
                std::string next = Next();
                if (next.empty()) return false;
                events.push_back(std::move(next));
            }
            if (events[seen].find(name) != std::string::npos) return true;
        }
    }

    // The string value of "field" in `json` (the first one), unescaped only of \" and \\.
    static std::string Field(const std::string& json, const std::string& field) {
        const std::string key = "\"" + field + "\":\"";
        size_t at = json.find(key);
        if (at == std::string::npos) return {};
        std::string value;
        for (at += key.size(); at < json.size() && json[at] != '"'; ++at) {
            if (json[at] == '\\' && at + 1 < json.size()) ++at;
            value += json[at];
        }
        return value;
    }

    std::vector<std::string> events;

private:
    // The next message, empty when the browser is gone or silent for 30 s.
    std::string Next() {
        for (;;) {
            size_t end = buffer_.find('\0');
            if (end != std::string::npos) {
                std::string message = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return message;
            }
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0) return {};
            char chunk[65536];
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int lastId_ = 0;
    std::string buffer_;
};

// Decodes standard base64 (a screenshot's bytes).
inline std::string DecodeBase64(const std::string& text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 26
                    : c >= '0' && c <= '9' ? c - '0' + 52
                    : c == '+'             ? 62
                    : c == '/'             ? 63
                                           : -1;
        if (value < 0) continue;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    return out;
}

}  // namespace rankingtest
