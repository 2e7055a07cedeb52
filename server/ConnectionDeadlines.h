#pragma once

// Absolute deadlines for the server's connections: a request head must arrive within a fixed
// time of the connection, its body within a fixed time of the head, however slowly the bytes
// trickle in. A watcher thread shuts down the socket of a connection that misses its deadline;
// the event loop then sees the end of the stream and closes the connection.

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace rankingserver {

class ConnectionDeadlines {
public:
    using Clock = std::chrono::steady_clock;
    struct Entry;
    using Handle = std::list<Entry>::iterator;

    ConnectionDeadlines(Clock::duration headTime, Clock::duration bodyTime);
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    // A new connection on `fd`: its head is due within the head time.
    Handle Opened(int fd);
    // The head has arrived: the body is due within the body time.
    void HeadArrived(Handle handle);
    // The request is complete: the connection's idle timeout covers the answer.
    void RequestComplete(Handle handle);
    // The connection is to end within `linger` (after an answer sent early).
    void EndWithin(Handle handle, Clock::duration linger);
    // The connection is closed; its socket is no longer touched.
    void Closed(Handle handle);

    struct Entry {
        int fd;
        Clock::time_point deadline;
        bool watched = true;
    };

private:
    void Watch();

    const Clock::duration headTime_;
    const Clock::duration bodyTime_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::list<Entry> entries_;
    std::thread watcher_;
};

}  // namespace rankingserver
