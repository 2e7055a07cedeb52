#pragma once

// The ranking's HTTP server on GNU libmicrohttpd: takes the game's score posts and serves the
// ranking page. A few event-loop threads (epoll) serve every connection, so idle or slow
// clients cost a socket and a little memory, never a thread. Each connection carries one
// request; head lines may end in bare line feeds (as the game sends them). Limits, whatever
// the framing: 8 KiB of head, 4 KiB of body (a post without a length is refused with 411, a
// chunked body is cut with 413 as soon as it passes the limit), one Content-Length; the head
// must arrive within 5 s of the connection and the body within 5 s of the head.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "server/RankingStore.h"

struct MHD_Connection;
struct MHD_Daemon;

namespace rankingserver {

inline constexpr size_t kMaxHeadBytes = 8192;
inline constexpr size_t kMaxBodyBytes = 4096;
inline constexpr auto kHeadTime = std::chrono::seconds(5);
inline constexpr auto kBodyTime = std::chrono::seconds(5);

struct ServerLimits {
    unsigned threads = 8;            // event-loop threads (a store write blocks one)
    unsigned connections = 10000;    // open connections in all (also bounded by the fd limit)
    unsigned connectionsPerIp = 32;  // open connections from one address
    unsigned idleSeconds = 5;        // a connection silent this long is closed
};

class ConnectionDeadlines;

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
    // Stops serving and closes every connection (also done on destruction).
    void Stop();

    // The libmicrohttpd callbacks' side of the server.
    struct Callbacks;

private:
    // The answer to a complete request.
    int Route(MHD_Connection* connection, std::string_view path, std::string_view method, const std::string& body);

    RankingStore& store_;
    ServerLimits limits_;
    std::unique_ptr<ConnectionDeadlines> deadlines_;
    MHD_Daemon* daemon_ = nullptr;
    int listenFd_ = -1;
    int port_ = -1;
};

}  // namespace rankingserver
