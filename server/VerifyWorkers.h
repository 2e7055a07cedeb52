#pragma once

// The threads that verify recorded runs: each takes a waiting job of its simulator's rules
// version from the store, replays it and stores the outcome, then the next. With nothing to
// do a worker sleeps until a record is queued on this server or, for those queued on another
// server of the same store, for a few seconds.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "server/RankingStore.h"

namespace rankingserver {

class ReplayVerifier;
class StoreErrorLog;

class VerifyWorkers {
public:
    static constexpr auto kIdleWait = std::chrono::seconds(2);

    VerifyWorkers(RankingStore& store, const ReplayVerifier& verifier, StoreErrorLog& errors, unsigned threads);
    ~VerifyWorkers();
    VerifyWorkers(const VerifyWorkers&) = delete;
    VerifyWorkers& operator=(const VerifyWorkers&) = delete;

    // A record was queued: an idle worker looks now.
    void Wake();
    // Lets the running verifications end and ends the threads. Also done on destruction.
    void Stop();

private:
    void Work();

    RankingStore& store_;
    const ReplayVerifier& verifier_;
    StoreErrorLog& errors_;
    std::mutex mutex_;
    std::condition_variable wake_;
    unsigned pending_ = 0;  // wakes not yet taken
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace rankingserver
