/*
 * Carries one message over a new non-blocking TCP connection and collects the start of the answer.
 * Lookup and connect share one deadline, while sending and reading each get a fresh one as they
 * begin. Calls that would block fall back to a poll bounded by the step's deadline. The first step
 * that fails sets the result and ends the exchange, and the socket wrapper closes the descriptor
 * on return.
 */
#include "platform/net/TcpSend.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/net/HostLookup.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// Closes the descriptor on every way out.
class Socket {
public:
    // Takes over the descriptor. A negative one from a failed call is accepted and not closed.
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // A copy would close the same descriptor twice.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Waits until the socket allows `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // The time left is worked out again on each pass, so a signal that interrupts poll doesn't
        // restart the full wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Less than a millisecond rounds down to 0 and counts as passed. A negative value must not
        // reach poll, which would take it as no time limit.
        if (left <= 0) {
            return false;
        }
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, static_cast<int>(left));
        // An error or hang-up on the socket also ends the wait with true; the caller's next socket
        // call then reports it.
        if (n > 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
    }
}

// 0 when connected, else the errno value (ETIMEDOUT when the deadline passed).
int Connect(int fd, const Ipv4Address& address, uint16_t port, Clock::time_point deadline) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    std::memcpy(&sa.sin_addr.s_addr, address.data(), address.size());
    if (connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
        return 0;
    }
    // An interrupted connect carries on in the background, so EINTR is waited out just like
    // EINPROGRESS.
    if (errno != EINPROGRESS && errno != EINTR) {
        return errno;
    }
    if (!WaitFor(fd, POLLOUT, deadline)) {
        return ETIMEDOUT;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Becoming writable only shows that the attempt has ended. SO_ERROR tells how: 0 for a
    // connection, else the errno value.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return errno;
    }
    return error;
}

// 0 when every byte went out, else the errno value (ETIMEDOUT when the deadline passed).
int SendAll(int fd, std::string_view message, Clock::time_point deadline) {
    while (!message.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE. The kernel
        // may take only part of the message, and the view then shrinks to what is left.
        ssize_t n = send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        if (n > 0) {
            message.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The deadline counts only here, when the kernel has no room for more.
            if (!WaitFor(fd, POLLOUT, deadline)) {
                return ETIMEDOUT;
            }
        } else {
            return n < 0 ? errno : EPIPE;
        }
    }
    return 0;
}

// Bounds what is buffered for a peer that sends no line feed. On reaching it, the cut text still
// counts as an answer.
constexpr size_t kMaxFirstLine = 1024;

// Appends what arrives to `rest` until the peer closes, `limit` bytes or the deadline; a broken
// connection ends it as a close does.
void ReadRest(int fd, Clock::time_point deadline, size_t limit, std::string& rest) {
    char chunk[256];
    while (rest.size() < limit && WaitFor(fd, POLLIN, deadline)) {
        // The size asked for keeps `rest` within the limit: with a limit of 300 and 256 bytes
        // held, at most 44 more are read.
        const ssize_t n = recv(fd, chunk, std::min(sizeof chunk, limit - rest.size()), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return;
        rest.append(chunk, static_cast<size_t>(n));
    }
}

// Reads up to the first line feed into `exchange`, and then what follows into its rest, up to
// `restLimit` bytes, until the peer closes or the deadline.
void ReadFirstLine(int fd, Clock::time_point deadline, Exchange& exchange, size_t restLimit) {
    std::string line;
    char chunk[256];
    for (;;) {
        if (!WaitFor(fd, POLLIN, deadline)) {
            exchange.result = SendResult::AnswerTimedOut;
            return;
        }
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        if (n < 0) {
            exchange.result = SendResult::ReceiveFailed;
            exchange.error = errno;
            return;
        }
        if (n == 0) {
            // Text that came without a line feed is dropped, and `firstLine` stays empty.
            exchange.result = SendResult::Closed;
            return;
        }
        line.append(chunk, static_cast<size_t>(n));
        const size_t end = line.find('\n');
        if (end != std::string::npos || line.size() >= kMaxFirstLine) {
            if (end != std::string::npos && restLimit > 0) {
                // The chunk with the line feed may already hold later bytes, so they are saved
                // before `line` is cut below.
                exchange.rest = line.substr(end + 1, restLimit);
                ReadRest(fd, deadline, restLimit, exchange.rest);
            }
            // Without a line feed `end` is npos, the largest size_t, so the minimum is
            // kMaxFirstLine. The last chunk can also carry `line` past that bound.
            line.resize(std::min(end, kMaxFirstLine));
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            exchange.result = SendResult::Answered;
            exchange.firstLine = std::move(line);
            return;
        }
    }
}

}  // namespace

Exchange SendAndReadFirstLine(const std::string& host, uint16_t port, std::string_view message,
                              std::chrono::milliseconds connectBudget, std::chrono::milliseconds sendBudget,
                              std::chrono::milliseconds answerBudget, size_t restLimit) {
    Exchange exchange;
    // Set before the lookup, so a lookup that takes 300 ms of a 1000 ms budget leaves 700 ms for
    // the connection.
    const auto connectDeadline = Clock::now() + connectBudget;
    auto address = LookUpHost(host, connectDeadline);
    if (!address) {
        exchange.result = SendResult::NoHost;
        return exchange;
    }
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (socket.fd() < 0) {
        exchange.result = SendResult::NoSocket;
        exchange.error = errno;
        return exchange;
    }
    if (int error = Connect(socket.fd(), *address, port, connectDeadline); error != 0) {
        // An ETIMEDOUT from the kernel's own connect attempt is reported the same way as a passed
        // deadline.
        exchange.result = error == ETIMEDOUT ? SendResult::ConnectTimedOut : SendResult::ConnectFailed;
        exchange.error = error;
        return exchange;
    }
    if (int error = SendAll(socket.fd(), message, Clock::now() + sendBudget); error != 0) {
        exchange.result = error == ETIMEDOUT ? SendResult::SendTimedOut : SendResult::SendFailed;
        exchange.error = error;
        return exchange;
    }
    ReadFirstLine(socket.fd(), Clock::now() + answerBudget, exchange, restLimit);
    return exchange;
}

}  // namespace net
