#pragma once

// A store in memory whose calls can be held (a stalled database) or made to fail (a broken
// one), for the server's tests of how it answers then.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "server/RankingStore.h"

namespace rankingtest {

class GatedStore : public rankingserver::RankingStore {
public:
    ~GatedStore() override { Release(); }

    // Every call waits until Release().
    void Hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    // Calls fail with `message` (empty: they succeed).
    void FailWith(std::string message) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(message);
    }
    // Calls that have started (held or not).
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    size_t stored() {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

    using RankingStore::Add;
    bool Add(const rankingserver::Submission& submission, int64_t* id, std::string* error) override {
        std::unique_lock lock(mutex_);
        if (!Pass(lock, error)) return false;
        entries_.push_back({static_cast<int64_t>(entries_.size() + 1), 0, submission});
        if (id != nullptr) *id = entries_.back().id;
        return true;
    }
    bool ReadRanking(size_t, bool, std::vector<rankingserver::StoredEntry>& entries, std::string* error) override {
        std::unique_lock lock(mutex_);
        if (!Pass(lock, error)) return false;
        entries = entries_;
        return true;
    }
    // The server's own pruning is neither held nor counted: the tests count requests' calls.
    int64_t Prune(const rankingserver::Retention&, int64_t, std::string*) override { return 0; }

private:
    bool Pass(std::unique_lock<std::mutex>& lock, std::string* error) {
        ++calls_;
        released_.wait(lock, [this] { return !held_; });
        if (failure_.empty()) return true;
        if (error != nullptr) *error = failure_;
        return false;
    }

    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    int calls_ = 0;
    std::string failure_;
    std::vector<rankingserver::StoredEntry> entries_;
};

}  // namespace rankingtest
