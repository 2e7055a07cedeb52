#include "server/ConnectionDeadlines.h"

#include <sys/socket.h>

#include <algorithm>

namespace rankingserver {
namespace {

// How often the watcher looks: a deadline is enforced at most this late.
constexpr auto kWatchInterval = std::chrono::milliseconds(100);
// Sockets shut down under one hold of the lock.
constexpr size_t kCutsAtOnce = 256;
// Connections shed at once below the mark (at most a 16th of it), so that the accepts between
// two sheds cost nothing more.
constexpr size_t kShedBatch = 128;

}  // namespace

ConnectionDeadlines::ConnectionDeadlines(const Limits& limits) : limits_(limits), watcher_([this] { Watch(); }) {}

ConnectionDeadlines::~ConnectionDeadlines() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    watcher_.join();
}

bool ConnectionDeadlines::MayOpen(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = incomplete_.find(address);
    return it == incomplete_.end() || it->second < limits_.incompletePerAddress;
}

ConnectionDeadlines::Handle ConnectionDeadlines::Opened(int fd, const std::string& address) {
    std::lock_guard lock(mutex_);
    ++incomplete_[address];
    ++live_;
    auto handle = entries_.insert(entries_.end(), Entry{fd, address, Clock::now() + limits_.headTime});
    if (live_ > limits_.shedAt) Shed();
    return handle;
}

void ConnectionDeadlines::HeadArrived(Handle handle) {
    std::lock_guard lock(mutex_);
    handle->head = true;
    handle->deadline = Clock::now() + limits_.bodyTime;
}

void ConnectionDeadlines::RequestComplete(Handle handle) {
    std::lock_guard lock(mutex_);
    handle->watched = false;
    Complete(*handle);
}

void ConnectionDeadlines::EndWithin(Handle handle, Clock::duration linger) {
    std::lock_guard lock(mutex_);
    handle->watched = true;
    handle->deadline = std::min(handle->deadline, Clock::now() + linger);
}

void ConnectionDeadlines::Closed(Handle handle) {
    std::lock_guard lock(mutex_);
    Complete(*handle);
    if (!handle->ended) --live_;
    entries_.erase(handle);
}

void ConnectionDeadlines::Complete(Entry& entry) {
    if (entry.complete) return;
    entry.complete = true;
    auto it = incomplete_.find(entry.address);
    if (--it->second == 0) incomplete_.erase(it);
}

void ConnectionDeadlines::Shed() {
    // The oldest entries are first; the newest (the caller's) is never shed. A shed entry moves
    // to the back (handles stay valid), so the next look starts at live ones.
    const auto newest = std::prev(entries_.end());
    const size_t target = limits_.shedAt - std::min<size_t>(kShedBatch, limits_.shedAt / 16);
    for (auto it = entries_.begin(); live_ > target && it != newest;) {
        auto next = std::next(it);
        if (!it->head && !it->ended) {
            // As with a missed deadline, the event loop closes the socket after Closed().
            shutdown(it->fd, SHUT_RDWR);
            it->ended = true;
            it->watched = false;
            --live_;
            entries_.splice(entries_.end(), entries_, it);
        }
        it = next;
    }
}

void ConnectionDeadlines::Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kWatchInterval);
        const auto now = Clock::now();
        // A wave of deadlines (every socket an attacker opened at once) is cut a batch at a
        // time, the lock let go between batches, so that new connections are taken meanwhile.
        for (size_t cut = kCutsAtOnce; cut == kCutsAtOnce && !stopping_;) {
            cut = 0;
            for (auto it = entries_.begin(); it != entries_.end() && cut < kCutsAtOnce; ++it) {
                if (it->watched && it->deadline <= now) {
                    // The socket stays open until the event loop closes it, which it does only
                    // after Closed() has taken the entry out under this lock.
                    shutdown(it->fd, SHUT_RDWR);
                    it->watched = false;
                    ++cut;
                }
            }
            if (cut == kCutsAtOnce) {
                lock.unlock();
                std::this_thread::yield();
                lock.lock();
            }
        }
    }
}

}  // namespace rankingserver
