#pragma once

// The ranking's HTTP server on GNU libmicrohttpd: takes the game's score posts and their
// recorded runs (POST /replays/<id>, up to 64 KiB), serves the ranking page, its JSON feed and
// the records. A few event-loop threads (epoll) serve every connection, so idle or slow
// clients cost a socket and a little memory, never a thread. Each connection carries one
// request; head lines may end in bare line feeds (as the game sends them). Limits, whatever
// the framing: 8 KiB of head, 4 KiB of body (64 KiB for a record) (a post without a length is refused with 411, a
// chunked body is cut with 413 as soon as it passes the limit), one Content-Length; the head
// must arrive within 5 s of the connection and the body within 5 s of the head.
//
// The HTTP threads never wait on the store: a request that needs it is suspended and handed to
// the store workers, and resumed with its answer. A full queue or a store call past its
// deadline is answered 503 with Retry-After at once; a page that cannot be read is 503, never
// an empty ranking. Posts are limited per address (429 with Retry-After), and the store is
// pruned to its retention by a store worker now and then. A stop takes nothing new and lets
// the store workers answer what they have taken first.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/PostRateLimit.h"
#include "server/RankingStore.h"

struct MHD_Connection;
struct MHD_Daemon;

namespace rankingserver {

inline constexpr size_t kMaxHeadBytes = 8192;
inline constexpr size_t kMaxBodyBytes = 4096;
inline constexpr auto kHeadTime = std::chrono::seconds(5);
inline constexpr auto kBodyTime = std::chrono::seconds(5);

struct ServerLimits {
    unsigned threads = 8;            // event-loop threads
    unsigned connections = 10000;    // open connections in all (main() takes it from the fd limit)
    unsigned connectionsPerIp = 32;  // connections from one address without a complete request
    unsigned idleSeconds = 5;        // a connection silent this long is closed
    unsigned storeWorkers = 4;       // threads that call the store
    size_t storeQueue = 256;         // requests waiting for a store worker
    // A request the store has not answered this long after it arrived gets 503 (the store's own
    // deadline, plus the time to get to it).
    std::chrono::milliseconds storeDeadline{2250};
    PostRate posts;  // per address
    Retention retention;
    std::chrono::seconds pruneEvery{600};
};

class ConnectionDeadlines;
class StoreErrorLog;
class StoreWorkers;

class RankingServer {
public:
    explicit RankingServer(RankingStore& store, ServerLimits limits = {});
    ~RankingServer();
    RankingServer(const RankingServer&) = delete;
    RankingServer& operator=(const RankingServer&) = delete;

    // Starts serving on `host`:`port` (port 0: any free one); false with the reason.
    bool Start(const std::string& host, int port, std::string* error);
    // The port served on, once started.
    int port() const { return port_; }
    // Stops serving: takes no new connection and answers every request that arrives from now
    // 503, lets the store workers finish the requests they have taken (each within its
    // deadline: one the store does not answer in time gets its 503) and sends those answers,
    // then closes every connection (also done on destruction).
    void Stop();
    // The first step of Stop: no new connection is taken and every request that arrives from
    // now is answered 503 with Retry-After.
    void StopTaking();
    // Called (on a store worker) whenever a recorded run has been queued for verification;
    // set before Start.
    void OnRecordQueued(std::function<void()> queued) { recordQueued_ = std::move(queued); }

    // The libmicrohttpd callbacks' side of the server, an answer and one request's state.
    struct Callbacks;
    struct Reply;
    struct Request;

private:
    // The answer to a complete request.
    int Route(MHD_Connection* connection, Request& request, std::string_view path, std::string_view method);
    // Suspends `connection` and has a store worker make its reply with `work` (`unavailable`
    // when it cannot in time); the store's errors are logged as `kind`.
    int Defer(MHD_Connection* connection, Request& request, const char* kind, const Reply& unavailable,
              std::function<Reply(std::string* error)> work);
    // A recorded run's upload and download, for entry `id`.
    int TakeRecord(MHD_Connection* connection, Request& request, int64_t id);
    int ServeRecord(MHD_Connection* connection, Request& request, int64_t id);
    void Prune();
    // Whether the stop has begun; if not, a request about to wait on the store is counted until
    // its answer is sent.
    bool Stopping();
    bool StoppingElseCount();
    void Answered();
    Reply StoppingReply() const;

    RankingStore& store_;
    ServerLimits limits_;
    std::unique_ptr<ConnectionDeadlines> deadlines_;
    std::unique_ptr<StoreErrorLog> errors_;
    std::unique_ptr<StoreWorkers> workers_;
    PostRateLimit posts_;
    PostRateLimit records_;  // uploads of recorded runs, per address as for posts
    std::function<void()> recordQueued_;
    MHD_Daemon* daemon_ = nullptr;
    int listenFd_ = -1;
    int quiescedFd_ = -1;  // the listening socket, no longer served, closed once the daemon is
    int port_ = -1;
    std::mutex stopMutex_;
    std::condition_variable answered_;
    bool stopping_ = false;
    size_t waiting_ = 0;  // requests handed to the store whose answer has not been sent
};

}  // namespace rankingserver
