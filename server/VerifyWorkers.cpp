/*
 * Runs the threads that verify queued records: Work takes a job through the store's VerifyNext,
 * which calls back into the verifier, and goes to sleep on wake_ when there is none. The mutex
 * guards pending_ and stopping_ and is not held during store or verifier calls, so Wake and Stop
 * need not wait for a replay.
 */
#include "server/VerifyWorkers.h"

#include <ctime>

#include "server/ReplayVerifier.h"
#include "server/StoreErrorLog.h"

namespace rankingserver {

VerifyWorkers::VerifyWorkers(RankingStore& store, const ReplayVerifier& verifier, StoreErrorLog& errors,
                             unsigned threads)
    : store_(store), verifier_(verifier), errors_(errors) {
    for (unsigned i = 0; i < std::max(1u, threads); ++i) threads_.emplace_back([this] { Work(); });
}

VerifyWorkers::~VerifyWorkers() { Stop(); }

void VerifyWorkers::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++pending_;
    }
    wake_.notify_one();
}

void VerifyWorkers::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

void VerifyWorkers::Work() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // Cleared before the store is asked: a Wake during VerifyNext then leaves pending_
            // above 0, and the wait below returns at once.
            pending_ = 0;
        }
        std::string error;
        const int done = store_.VerifyNext(
            verifier_.rules(), static_cast<int64_t>(std::time(nullptr)),
            [this](const ReplayJob& job) {
                std::string note;
                const VerifyOutcome outcome = verifier_.Verify(job, &note);
                if (outcome == VerifyOutcome::Failed)
                    errors_.Report("verify", "entry " + std::to_string(job.entryId) + ": " + note);
                return outcome;
            },
            &error);
        if (done < 0) errors_.Report("verify", error);
        // Errors also go to the wait, so a failing store is not asked in a tight loop.
        if (done == 1) continue;
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, kIdleWait, [this] { return stopping_ || pending_ > 0; });
    }
}

}  // namespace rankingserver
