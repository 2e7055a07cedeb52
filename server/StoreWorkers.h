#pragma once

// A small pool of threads that make every call to the store, so that the HTTP threads never
// wait on the database. Work arrives as jobs in a bounded queue; a job that is not done by its
// deadline (stuck behind a stalled database, or in one) is given up: its `expired` runs at
// once, on the pool's watcher, and whoever answers the job's request takes the first of the
// two outcomes. Maintenance (pruning, and any other periodic store work) runs as jobs too.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rankingserver {

class StoreWorkers {
public:
    using Clock = std::chrono::steady_clock;
    struct Job {
        std::function<void()> run;      // on a worker
        std::function<void()> expired;  // when the deadline passes before `run` has ended
        Clock::time_point deadline = Clock::time_point::max();
    };

    StoreWorkers(unsigned workers, size_t queueLimit);
    ~StoreWorkers();
    StoreWorkers(const StoreWorkers&) = delete;
    StoreWorkers& operator=(const StoreWorkers&) = delete;

    // Queues `job`; false (and nothing queued) when the queue is full or the pool stopped.
    bool Submit(Job job);
    // Runs `task` on a worker now and then every `period` (never twice at once).
    void Every(Clock::duration period, std::function<void()> task);
    // Takes no more jobs (Submit is refused, maintenance no longer starts) and returns once
    // every job taken has been run or given up at its deadline: a stalled store holds it no
    // longer than the latest deadline. The threads go on until Stop().
    void Drain();
    // Gives up every job not yet done (their `expired` runs), waits for the running ones and
    // ends the threads. Also done on destruction.
    void Stop();

private:
    struct Tracked {
        Job job;
        bool expired = false;
        bool periodic = false;  // takes no place of the queue's limit
    };
    struct Periodic {
        Clock::duration period;
        Clock::time_point next;
        std::function<void()> task;
        bool queued = false;
    };
    void Work();
    void Watch();

    const size_t queueLimit_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable watch_;
    std::condition_variable drained_;  // outstanding_ became empty, every `expired` has run
    std::deque<std::shared_ptr<Tracked>> queue_;
    size_t submitted_ = 0;                             // jobs of Submit in queue_
    std::list<std::shared_ptr<Tracked>> outstanding_;  // queued or running, with a deadline
    std::list<Periodic> periodic_;
    size_t expiring_ = 0;    // given up by the watcher, their `expired` still running
    bool draining_ = false;  // Submit refused, no maintenance
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::thread watcher_;
};

}  // namespace rankingserver
