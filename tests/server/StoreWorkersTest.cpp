/*
 * Checks what draining a StoreWorkers does with jobs it has taken and jobs offered afterwards. The
 * jobs write a line to a shared JobLog when they run or are given up, and a promise's future can
 * hold one inside its run. The tests submit, drain, then stop, reading the log after both steps.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "server/StoreWorkers.h"

namespace {

using rankingserver::StoreWorkers;

// What the jobs did, in order.
class JobLog {
public:
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The job keeps a reference to `log`, so the log must outlive the workers; both tests declare it
// first. An omitted gate lets the job run at once, and an omitted deadline never comes.
StoreWorkers::Job Logged(JobLog& log, std::string name, std::shared_future<void> gate = {},
                         StoreWorkers::Clock::time_point deadline = StoreWorkers::Clock::time_point::max()) {
    StoreWorkers::Job job;
    job.run = [&log, name, gate] {
        if (gate.valid()) gate.wait();
        log.Add(name + " ran");
    };
    job.expired = [&log, name] { log.Add(name + " given up"); };
    job.deadline = deadline;
    return job;
}

TEST(StoreWorkersDrain, JobsTakenBeforeTheDrainAreRunAndLaterOnesRefused) {
    JobLog log;
    std::promise<void> open;
    StoreWorkers workers(1, 8);
    const auto later = StoreWorkers::Clock::now() + std::chrono::hours(1);
    ASSERT_TRUE(workers.Submit(Logged(log, "running", open.get_future().share(), later)));
    ASSERT_TRUE(workers.Submit(Logged(log, "queued", {}, later)));
    ASSERT_TRUE(workers.Submit(Logged(log, "queued last", {}, later)));
    // Drain waits while the gate is shut, so it gets its own thread and this one opens the gate.
    auto drained = std::async(std::launch::async, [&] { workers.Drain(); });
    open.set_value();
    drained.get();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"running ran", "queued ran", "queued last ran"}));
    EXPECT_FALSE(workers.Submit(Logged(log, "after the drain")));
    workers.Stop();
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(StoreWorkersDrain, AStuckJobHoldsTheDrainOnlyUntilTheDeadlines) {
    JobLog log;
    std::promise<void> never;  // until the drain has returned
    StoreWorkers workers(1, 8);
    const auto soon = StoreWorkers::Clock::now() + std::chrono::milliseconds(50);
    ASSERT_TRUE(workers.Submit(Logged(log, "stuck", never.get_future().share(), soon)));
    ASSERT_TRUE(workers.Submit(Logged(log, "behind it", {}, soon)));
    workers.Drain();
    // The two jobs share a deadline, so either may be given up first.
    auto lines = log.lines();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"behind it given up", "stuck given up"}));
    // The gate must open before Stop, after which the stuck job's line is expected.
    never.set_value();
    workers.Stop();
    EXPECT_EQ(log.lines().back(), "stuck ran");  // its late end changes nothing else
    EXPECT_EQ(log.lines().size(), 3u);
}

}  // namespace
