/*
 * Limits repeated store errors by remembering, for each kind and under one mutex, when it was last
 * printed and how many were held back since.
 */
#include "server/StoreErrorLog.h"

namespace rankingserver {

void StoreErrorLog::Report(const std::string& kind, const std::string& message, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto [it, first] = kinds_.try_emplace(kind);
    Seen& seen = it->second;
    // A new kind skips the time test, as its `shown` is not yet a real time.
    if (!first && now - seen.shown < std::chrono::minutes(1)) {
        ++seen.hidden;
        return;
    }
    std::string line = "helixmere-ranking: store error (" + kind + "): " + message;
    if (seen.hidden > 0) line += " (and " + std::to_string(seen.hidden) + " more since the last of this kind)";
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
    seen.shown = now;
    seen.hidden = 0;
}

}  // namespace rankingserver
