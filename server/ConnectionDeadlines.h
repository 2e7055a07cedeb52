#pragma once

// The server's table of open connections. Absolute deadlines: a request head must arrive
// within a fixed time of the connection, its body within a fixed time of the head, however
// slowly the bytes trickle in. A watcher thread shuts down the socket of a connection that
// misses its deadline; the event loop then sees the end of the stream and closes the
// connection. Connections still without a complete request are what an attacker holds open:
// they are counted per address (whose limit counts only them), and when the table is nearly
// full those that have not sent a complete head are shed, oldest first and a batch at a time,
// so that complete requests always find a place.

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace rankingserver {

class ConnectionDeadlines {
public:
    using Clock = std::chrono::steady_clock;
    struct Entry;
    using Handle = std::list<Entry>::iterator;

    struct Limits {
        Clock::duration headTime;
        Clock::duration bodyTime;
        unsigned incompletePerAddress;  // connections without a complete request, per address
        size_t shedAt;                  // open connections at which heads still missing are shed
    };

    explicit ConnectionDeadlines(const Limits& limits);
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    // Whether a new connection from `address` is within its limit.
    bool MayOpen(const std::string& address);
    // A new connection on `fd` from `address`: its head is due within the head time.
    Handle Opened(int fd, const std::string& address);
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
        std::string address;
        Clock::time_point deadline;
        bool watched = true;    // the deadline applies
        bool head = false;      // the head has arrived
        bool complete = false;  // the request has arrived
        bool ended = false;     // shut down here
    };

private:
    void Watch();
    void Complete(Entry& entry);
    // Shuts down the oldest connections without a head until the table is a batch below shedAt.
    void Shed();

    const Limits limits_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::list<Entry> entries_;
    size_t live_ = 0;  // entries not shut down here
    std::unordered_map<std::string, unsigned> incomplete_;
    std::thread watcher_;
};

}  // namespace rankingserver
