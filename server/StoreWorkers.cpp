/*
 * Runs store jobs on a few threads and gives up on those that miss their deadline. Submit queues a
 * job, Work runs it, and one watcher thread expires late jobs and queues periodic ones. mutex_
 * guards the shared state and is released around the callbacks. A job with a deadline stays in
 * outstanding_ until it has run or was given up, which is what Drain waits for. Stop gives up the
 * rest and joins the threads.
 */
#include "server/StoreWorkers.h"

#include <algorithm>

namespace rankingserver {
namespace {

// The watcher looks at least this often: a deadline is kept at most this late.
constexpr auto kWatchInterval = std::chrono::milliseconds(20);

}  // namespace

StoreWorkers::StoreWorkers(unsigned workers, size_t queueLimit) : queueLimit_(queueLimit) {
    for (unsigned i = 0; i < std::max(1u, workers); ++i) workers_.emplace_back([this] { Work(); });
    watcher_ = std::thread([this] { Watch(); });
}

StoreWorkers::~StoreWorkers() { Stop(); }

bool StoreWorkers::Submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        // submitted_ counts waiting jobs only, not running or periodic ones.
        if (draining_ || stopping_ || submitted_ >= queueLimit_) return false;
        ++submitted_;
        auto tracked = std::make_shared<Tracked>(Tracked{std::move(job)});
        // A job without a deadline is not tracked, so Drain does not wait for it.
        if (tracked->job.deadline != Clock::time_point::max()) outstanding_.push_back(tracked);
        queue_.push_back(std::move(tracked));
    }
    work_.notify_one();
    return true;
}

void StoreWorkers::Every(Clock::duration period, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        // Due at once: the first run is queued at the watcher's next pass.
        periodic_.push_back({period, Clock::now(), std::move(task)});
    }
    watch_.notify_one();
}

void StoreWorkers::Drain() {
    std::unique_lock lock(mutex_);
    draining_ = true;
    std::erase_if(queue_, [](const std::shared_ptr<Tracked>& t) { return t->periodic; });  // not started
    // expiring_ covers jobs already taken off outstanding_ whose expired callbacks are still
    // running.
    drained_.wait(lock, [this] { return outstanding_.empty() && expiring_ == 0; });
}

void StoreWorkers::Stop() {
    std::vector<std::shared_ptr<Tracked>> givenUp;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && workers_.empty()) return;
        stopping_ = true;
        for (auto& tracked : outstanding_) {
            if (!tracked->expired) {
                tracked->expired = true;
                givenUp.push_back(tracked);
            }
        }
        outstanding_.clear();
        queue_.clear();
        submitted_ = 0;
    }
    work_.notify_all();
    watch_.notify_all();
    // A job may be in the middle of `run` when its `expired` is called, here and in Watch, so the
    // two must cope with overlapping.
    for (auto& tracked : givenUp) {
        if (tracked->job.expired) tracked->job.expired();
    }
    for (auto& worker : workers_) worker.join();
    workers_.clear();
    if (watcher_.joinable()) watcher_.join();
}

void StoreWorkers::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping
        std::shared_ptr<Tracked> tracked = std::move(queue_.front());
        queue_.pop_front();
        if (!tracked->periodic) --submitted_;
        if (tracked->expired) continue;  // given up while it waited
        lock.unlock();
        tracked->job.run();
        lock.lock();
        // Does nothing if the watcher has already given the job up.
        outstanding_.remove(tracked);
        if (outstanding_.empty()) drained_.notify_all();
    }
}

void StoreWorkers::Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        watch_.wait_for(lock, kWatchInterval);
        if (stopping_) break;
        const auto now = Clock::now();
        std::vector<std::shared_ptr<Tracked>> late;
        for (auto it = outstanding_.begin(); it != outstanding_.end();) {
            if ((*it)->job.deadline <= now) {
                (*it)->expired = true;
                late.push_back(std::move(*it));
                it = outstanding_.erase(it);
            } else {
                ++it;
            }
        }
        // Given-up jobs still in the queue leave it now, so they hold no place in it.
        if (!late.empty()) {
            // Periodic jobs never expire, so each one erased here was counted in submitted_.
            submitted_ -= std::erase_if(queue_, [](const std::shared_ptr<Tracked>& t) { return t->expired; });
            expiring_ += late.size();
        }
        for (Periodic& p : periodic_) {
            if (draining_ || p.queued || p.next > now) continue;
            p.queued = true;
            auto tracked = std::make_shared<Tracked>();
            tracked->periodic = true;
            // The job refers to its Periodic entry, which must therefore stay in place. `queued`
            // is cleared only after the run and the period counts from its end, so a slow task
            // never overlaps itself.
            tracked->job.run = [this, &p] {
                p.task();
                std::lock_guard done(mutex_);
                p.queued = false;
                p.next = Clock::now() + p.period;
            };
            queue_.push_back(std::move(tracked));
            work_.notify_one();
        }
        // Unlocked so that a callback may call Submit without a deadlock.
        lock.unlock();
        for (auto& tracked : late) {
            if (tracked->job.expired) tracked->job.expired();
        }
        lock.lock();
        expiring_ -= late.size();
        if (!late.empty() && outstanding_.empty() && expiring_ == 0) drained_.notify_all();
    }
}

}  // namespace rankingserver
