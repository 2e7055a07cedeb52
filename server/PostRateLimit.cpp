/*
 * Limits how often each address may post, with one token bucket per address under a shared lock.
 * Take returns zero when it has taken a token, otherwise the wait until a whole one is there.
 */
#include "server/PostRateLimit.h"

#include <algorithm>

namespace rankingserver {

PostRateLimit::Clock::duration PostRateLimit::Take(const std::string& address, Clock::time_point now) {
    if (rate_.interval.count() <= 0) return {};
    const double burst = std::max(1u, rate_.burst);
    std::lock_guard lock(mutex_);
    auto [it, added] = buckets_.try_emplace(address, Bucket{burst, now});
    Bucket& bucket = it->second;
    // With an interval of 10 s, 4 s since the last call add 0.4 token; 0.2 left before makes 0.6,
    // so the wait is 4 s.
    const double refill =
        std::chrono::duration<double>(now - bucket.updated) / std::chrono::duration<double>(rate_.interval);
    bucket.tokens = std::min(burst, bucket.tokens + refill);
    bucket.updated = now;
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        if (added && buckets_.size() >= forgetAt_) Forget(now);
        return {};
    }
    return std::chrono::duration_cast<Clock::duration>((1 - bucket.tokens) *
                                                       std::chrono::duration<double>(rate_.interval));
}

void PostRateLimit::Forget(Clock::time_point now) {
    // A bucket untouched this long has refilled completely and equals a new one, so erasing it
    // changes no answer.
    const auto full = rate_.interval * std::max(1u, rate_.burst);
    std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.updated >= full; });
    // Many addresses posting at once: look again when there are twice as many.
    forgetAt_ = std::max<size_t>(4096, buckets_.size() * 2);
}

}  // namespace rankingserver
