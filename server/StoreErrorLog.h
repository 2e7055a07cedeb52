#pragma once

// Store errors on standard error (the journal, under systemd): each kind once a minute at
// most, with the store's own message and how many like it were not shown.

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace rankingserver {

class StoreErrorLog {
public:
    using Clock = std::chrono::steady_clock;
    explicit StoreErrorLog(std::FILE* out = stderr) : out_(out) {}

    // One failure of `kind` ("add", "read", ...), with the store's `message`.
    void Report(const std::string& kind, const std::string& message, Clock::time_point now = Clock::now());

private:
    struct Seen {
        Clock::time_point shown;
        unsigned hidden = 0;
    };
    std::FILE* out_;
    std::mutex mutex_;
    std::map<std::string, Seen> kinds_;
};

}  // namespace rankingserver
