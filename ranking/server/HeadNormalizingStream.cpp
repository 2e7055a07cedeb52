/*
 * Reads one connection's request from a socket and rewrites the head's line ends before the parser
 * sees them. The first read calls ReadHead, which gathers bytes until HeadEnd finds the empty line
 * and leaves the rewritten head, plus body bytes that came along, in buffer_; position_ marks how
 * far read has handed them out. Later reads refill the buffer once it is used up. Reads and writes
 * first go through Wait, which bounds how long they block.
 */
#include "ranking/server/HeadNormalizingStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rankingserver {
namespace {

void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// Where the head ends (just past its empty line), or npos while it is incomplete.
size_t HeadEnd(std::string_view raw) {
    // An empty line is a line feed followed directly by LF or CR LF: in "A", LF, LF, "B" the head
    // ends at 3. A trailing LF CR stays undecided until the next byte arrives.
    for (size_t i = raw.find('\n'); i != std::string_view::npos; i = raw.find('\n', i + 1)) {
        if (i + 1 < raw.size() && raw[i + 1] == '\n') return i + 2;
        if (i + 2 < raw.size() && raw[i + 1] == '\r' && raw[i + 2] == '\n') return i + 3;
    }
    return std::string_view::npos;
}

}  // namespace

std::string NormalizeLineEnds(std::string_view head) {
    std::string out;
    out.reserve(head.size() + 16);
    for (char c : head) {
        if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        out += c;
    }
    return out;
}

HeadNormalizingStream::HeadNormalizingStream(socket_t sock, Clock::time_point deadline,
                                             std::chrono::milliseconds ioTimeout, size_t maxHeadBytes)
    : sock_(sock), deadline_(deadline), ioTimeout_(ioTimeout), maxHeadBytes_(maxHeadBytes) {}

// False means time-out or a poll error. A hang-up counts as ready, and the recv or send that
// follows reports it.
bool HeadNormalizingStream::Wait(short events) const {
    for (;;) {
        // Reading the request is bounded by the deadline; the answer gets the time-out alone.
        auto wait = ioTimeout_.count();
        // With 3 s left to the deadline and a 5 s time-out the wait is 3 s. Working it out again
        // on each pass keeps signals from stretching a read past the deadline.
        if (events == POLLIN) {
            auto untilDeadline = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
            wait = std::min(untilDeadline, ioTimeout_).count();
        }
        // poll takes a negative time as no limit, so a passed deadline must end here.
        if (wait <= 0) return false;
        pollfd p{sock_, events, 0};
        int n = poll(&p, 1, static_cast<int>(wait));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

ssize_t HeadNormalizingStream::Receive(char* into, size_t size) {
    if (!Wait(POLLIN)) return -1;
    for (;;) {
        ssize_t n = recv(sock_, into, size, 0);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool HeadNormalizingStream::ReadHead() {
    std::string raw;
    char chunk[4096];
    size_t end = std::string::npos;
    while ((end = HeadEnd(raw)) == std::string::npos) {
        if (raw.size() > maxHeadBytes_) return false;
        ssize_t n = Receive(chunk, sizeof chunk);
        if (n < 0) return false;
        if (n == 0) break;  // closed early: the parser reports what is there
        raw.append(chunk, static_cast<size_t>(n));
    }
    if (end == std::string::npos) end = raw.size();
    // The check in the loop comes before a receive that can add up to 4096 bytes; a head that ends
    // past the limit within that chunk is caught here.
    if (end > maxHeadBytes_) return false;
    buffer_ = NormalizeLineEnds(std::string_view(raw).substr(0, end));
    // Body bytes go in as received, since changing them would make Content-Length wrong.
    buffer_.append(raw, end, std::string::npos);
    position_ = 0;
    headDone_ = true;
    return true;
}

bool HeadNormalizingStream::is_readable() const { return position_ < buffer_.size() || Wait(POLLIN); }

bool HeadNormalizingStream::is_writable() const { return Wait(POLLOUT); }

ssize_t HeadNormalizingStream::read(char* ptr, size_t size) {
    if (position_ == buffer_.size()) {
        if (!headDone_) {
            if (!ReadHead()) return -1;
        } else {
            buffer_.resize(4096);
            ssize_t n = Receive(buffer_.data(), buffer_.size());
            // Shrinking to what arrived, or to nothing on failure, makes the buffer count as used
            // up again when there is nothing to hand out.
            buffer_.resize(n > 0 ? static_cast<size_t>(n) : 0);
            position_ = 0;
            if (n <= 0) return n;
        }
    }
    size_t n = std::min(size, buffer_.size() - position_);
    std::memcpy(ptr, buffer_.data() + position_, n);
    position_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t HeadNormalizingStream::write(const char* ptr, size_t size) {
    if (!Wait(POLLOUT)) return -1;
    for (;;) {
        // This may take fewer than size bytes, and the count tells the caller. MSG_NOSIGNAL turns
        // a closed connection into an error instead of SIGPIPE.
        ssize_t n = send(sock_, ptr, size, MSG_NOSIGNAL);
        if (n >= 0 || errno != EINTR) return n;
    }
}

void HeadNormalizingStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, ip, port);
}

void HeadNormalizingStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, ip, port);
}

}  // namespace rankingserver
