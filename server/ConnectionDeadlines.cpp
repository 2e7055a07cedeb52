#include "server/ConnectionDeadlines.h"

#include <sys/socket.h>

namespace rankingserver {
namespace {

// How often the watcher looks: a deadline is enforced at most this late.
constexpr auto kWatchInterval = std::chrono::milliseconds(100);

}  // namespace

ConnectionDeadlines::ConnectionDeadlines(Clock::duration headTime, Clock::duration bodyTime)
    : headTime_(headTime), bodyTime_(bodyTime), watcher_([this] { Watch(); }) {}

ConnectionDeadlines::~ConnectionDeadlines() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    watcher_.join();
}

ConnectionDeadlines::Handle ConnectionDeadlines::Opened(int fd) {
    std::lock_guard lock(mutex_);
    return entries_.insert(entries_.end(), Entry{fd, Clock::now() + headTime_});
}

void ConnectionDeadlines::HeadArrived(Handle handle) {
    std::lock_guard lock(mutex_);
    handle->deadline = Clock::now() + bodyTime_;
}

void ConnectionDeadlines::RequestComplete(Handle handle) {
    std::lock_guard lock(mutex_);
    handle->watched = false;
}

void ConnectionDeadlines::EndWithin(Handle handle, Clock::duration linger) {
    std::lock_guard lock(mutex_);
    handle->watched = true;
    handle->deadline = std::min(handle->deadline, Clock::now() + linger);
}

void ConnectionDeadlines::Closed(Handle handle) {
    std::lock_guard lock(mutex_);
    entries_.erase(handle);
}

void ConnectionDeadlines::Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kWatchInterval);
        const auto now = Clock::now();
        for (Entry& entry : entries_) {
            if (entry.watched && entry.deadline <= now) {
                // The socket stays open until the event loop closes it, which it does only
                // after Closed() has taken the entry out under this lock.
                shutdown(entry.fd, SHUT_RDWR);
                entry.watched = false;
            }
        }
    }
}

}  // namespace rankingserver
