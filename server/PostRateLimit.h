#pragma once

// How often one address may post: a token bucket per address, `burst` tokens deep, refilled
// one every `interval`. Kept in this process's memory only; addresses whose bucket has filled
// up again are forgotten.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rankingserver {

struct PostRate {
    unsigned burst = 5;
    std::chrono::milliseconds interval{10000};
};

class PostRateLimit {
public:
    using Clock = std::chrono::steady_clock;
    explicit PostRateLimit(PostRate rate) : rate_(rate) {}

    // Takes a token for `address`: zero when the post may go ahead, else how long until the
    // next token.
    Clock::duration Take(const std::string& address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    void Forget(Clock::time_point now);

    const PostRate rate_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    size_t forgetAt_ = 4096;
};

}  // namespace rankingserver
