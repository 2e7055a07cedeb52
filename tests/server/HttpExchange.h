#pragma once

// A bare HTTP client for the server's tests: the exact bytes go out, the answer is read to the
// end of the stream. A sender thread can keep writing a body while the answer is read, as an
// attacker streaming a huge body would.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace rankingtest {

struct HttpReply {
    int status = 0;  // 0: no answer
    std::string head;
    std::string body;

    // The value of header `name` (any case), empty when missing.
    std::string Header(const std::string& name) const {
        size_t at = 0;
        while ((at = head.find("\r\n", at)) != std::string::npos) {
            at += 2;
            if (head.size() > at + name.size() && strncasecmp(head.c_str() + at, name.c_str(), name.size()) == 0 &&
                head[at + name.size()] == ':') {
                size_t start = head.find_first_not_of(' ', at + name.size() + 1);
                return head.substr(start, head.find("\r\n", start) - start);
            }
        }
        return {};
    }
};

inline int ConnectLoopback(int port, const char* address = "127.0.0.1") {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &sa.sin_addr);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// A connection to the server on loopback `port` from the loopback address `source` (any
// 127.x.y.z), as from another host.
inline int ConnectFrom(int port, const char* source) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
                    connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)) {
        close(fd);
        fd = -1;
    }
    return fd;
}

inline HttpReply ParseReply(const std::string& bytes) {
    HttpReply reply;
    size_t end = bytes.find("\r\n\r\n");
    if (bytes.rfind("HTTP/1.", 0) != 0 || end == std::string::npos || bytes.size() < 12) return reply;
    reply.status = std::stoi(bytes.substr(9, 3));
    reply.head = bytes.substr(0, end + 2);
    reply.body = bytes.substr(end + 4);
    return reply;
}

// Reads `fd` to the end of the stream (or a reset, or `limit` of silence).
inline std::string ReadAll(int fd, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    std::string bytes;
    char chunk[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) break;
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

// Sends `request` as it is and reads the answer.
inline HttpReply Exchange(int port, const std::string& request) {
    int fd = ConnectLoopback(port);
    if (fd < 0) return {};
    size_t sent = 0;
    while (sent < request.size()) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    HttpReply reply = ParseReply(ReadAll(fd));
    close(fd);
    return reply;
}

inline HttpReply Get(int port, const std::string& path) {
    return Exchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

inline HttpReply PostForm(int port, const std::string& path, const std::string& body,
                          const std::string& extraHeaders = "") {
    return Exchange(port, "POST " + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                              "application/x-www-form-urlencoded\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body);
}

struct StreamedReply {
    HttpReply reply;
    uint64_t bodyBytesSent = 0;  // what the server let in before the answer ended the stream
};

// Sends `head`, then keeps sending what `piece` returns (up to `bodyLimit` bytes) while the
// answer is read on this thread; the sender stops when the answer has ended.
inline StreamedReply StreamBody(int port, const std::string& head, const std::function<std::string()>& piece,
                                uint64_t bodyLimit) {
    StreamedReply result;
    int fd = ConnectLoopback(port);
    if (fd < 0) return result;
    std::atomic<bool> done{false};
    std::atomic<uint64_t> sent{0};
    std::thread sender([&] {
        if (send(fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) return;
        std::string pending;
        while (!done && sent < bodyLimit) {
            if (pending.empty()) pending = piece();
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            ssize_t n = send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN) return;
            if (n > 0) {
                sent += static_cast<uint64_t>(n);
                pending.erase(0, static_cast<size_t>(n));
            }
        }
    });
    result.reply = ParseReply(ReadAll(fd, std::chrono::milliseconds(15000)));
    done = true;
    sender.join();
    close(fd);
    result.bodyBytesSent = sent;
    return result;
}

}  // namespace rankingtest
