#include "server/RankingServer.h"

#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string_view>

#include "server/ConnectionDeadlines.h"
#include "server/RankingPage.h"
#include "server/SubmissionForm.h"

namespace rankingserver {
namespace {

// Room for a full head and the answer's headers; a head past it is refused by the library.
constexpr size_t kConnectionMemory = 16 * 1024;
// After an answer sent before the whole body arrived, the client gets this long to stop.
constexpr auto kRefusedLinger = std::chrono::seconds(1);

// Nothing on these pages needs a script; a stored value that slipped through escaping could
// not run one either.
constexpr std::pair<const char*, const char*> kCommonHeaders[] = {
    {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Connection", "close"},
};
constexpr const char* kPlainText = "text/plain; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";

// One request's state, from its head to its answer.
struct Request {
    std::string body;
    bool cut = false;  // answered while the body was still arriving; the rest is dropped
};

using Handle = ConnectionDeadlines::Handle;

Handle& ConnectionHandle(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return *static_cast<Handle*>(info->socket_context);
}

MHD_Result Answer(MHD_Connection* connection, unsigned status, const std::string& body, const char* type) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    for (const auto& [name, value] : kCommonHeaders) MHD_add_response_header(response, name, value);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

// The library answers only once the body is complete; a chunked body that passes the limit is
// answered here, on the socket, and the connection ends shortly after.
void AnswerTooLarge(MHD_Connection* connection) {
    std::string text = "HTTP/1.1 413 Payload Too Large\r\n";
    for (const auto& [name, value] : kCommonHeaders) text += std::string(name) + ": " + value + "\r\n";
    const std::string body = "refused: the body is larger than 4096 bytes\n";
    text += std::string("Content-Type: ") + kPlainText + "\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body;
    const int fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
    (void)send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(fd, SHUT_WR);
}

struct HeaderCount {
    const char* name;
    int count = 0;
    const char* last = nullptr;
};

MHD_Result CountHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* count = static_cast<HeaderCount*>(cls);
    if (strcasecmp(key, count->name) == 0) {
        ++count->count;
        count->last = value;
    }
    return MHD_YES;
}

HeaderCount Count(MHD_Connection* connection, const char* name) {
    HeaderCount count{name};
    MHD_get_connection_values(connection, MHD_HEADER_KIND, CountHeader, &count);
    return count;
}

// Checks the head against the limits before any of the body is read: the status to refuse
// with and why, or 0.
unsigned CheckHead(MHD_Connection* connection, std::string_view method, std::string* reason) {
    const MHD_ConnectionInfo* size = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (size != nullptr && size->header_size > kMaxHeadBytes) {
        *reason = "the head is larger than 8192 bytes";
        return MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE;
    }
    const HeaderCount length = Count(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const HeaderCount encoding = Count(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    if (length.count > 1) {
        *reason = "more than one Content-Length";
        return MHD_HTTP_BAD_REQUEST;
    }
    if (encoding.count > 0 && (encoding.count > 1 || length.count > 0 || strcasecmp(encoding.last, "chunked") != 0)) {
        *reason = "a body framed other than by one length or chunks";
        return MHD_HTTP_BAD_REQUEST;
    }
    if (length.count == 1) {
        std::string_view text = length.last;
        uint64_t bytes = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bytes);
        if (ec != std::errc() || end != text.data() + text.size()) {
            *reason = "a broken Content-Length";
            return MHD_HTTP_BAD_REQUEST;
        }
        if (bytes > kMaxBodyBytes) {
            *reason = "the body is larger than 4096 bytes";
            return MHD_HTTP_CONTENT_TOO_LARGE;
        }
    } else if (encoding.count == 0 && method == MHD_HTTP_METHOD_POST) {
        *reason = "a post needs a Content-Length";
        return MHD_HTTP_LENGTH_REQUIRED;
    }
    return 0;
}

}  // namespace

struct RankingServer::Callbacks {
    static void Connection(void* cls, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code) {
        auto& deadlines = *static_cast<ConnectionDeadlines*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const int fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
            *socketContext = new Handle(deadlines.Opened(fd));
        } else if (*socketContext != nullptr) {
            auto* handle = static_cast<Handle*>(*socketContext);
            deadlines.Closed(*handle);
            delete handle;
            *socketContext = nullptr;
        }
    }

    static void Completed(void*, MHD_Connection*, void** requestContext, MHD_RequestTerminationCode) {
        delete static_cast<Request*>(*requestContext);
        *requestContext = nullptr;
    }

    static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* uploadData, size_t* uploadSize, void** requestContext) {
        auto& server = *static_cast<RankingServer*>(cls);
        Handle& handle = ConnectionHandle(connection);
        auto* request = static_cast<Request*>(*requestContext);
        if (request == nullptr) {  // the head is complete
            server.deadlines_->HeadArrived(handle);
            *requestContext = request = new Request;
            std::string reason;
            if (unsigned status = CheckHead(connection, method, &reason)) {
                server.deadlines_->RequestComplete(handle);
                return Answer(connection, status, "refused: " + reason + "\n", kPlainText);
            }
            return MHD_YES;
        }
        if (*uploadSize != 0) {  // a piece of the body
            if (!request->cut && request->body.size() + *uploadSize > kMaxBodyBytes) {
                AnswerTooLarge(connection);
                server.deadlines_->EndWithin(handle, kRefusedLinger);
                request->cut = true;
                request->body = std::string();
            }
            if (!request->cut) request->body.append(uploadData, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        if (request->cut) return MHD_NO;  // already answered: close
        server.deadlines_->RequestComplete(handle);
        return static_cast<MHD_Result>(server.Route(connection, url, method, request->body));
    }
};

int RankingServer::Route(MHD_Connection* connection, std::string_view path, std::string_view method,
                                const std::string& body) {
    const bool read = method == MHD_HTTP_METHOD_GET || method == MHD_HTTP_METHOD_HEAD;
    if (method == MHD_HTTP_METHOD_POST && path == kSubmitPath) {
        std::string reason;
        auto submission = ParseSubmission(body, &reason);
        if (!submission) return Answer(connection, MHD_HTTP_BAD_REQUEST, "refused: " + reason + "\n", kPlainText);
        if (!store_.Add(*submission)) {
            return Answer(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, "the score could not be stored\n", kPlainText);
        }
        return Answer(connection, MHD_HTTP_OK, "OK\n", kPlainText);
    }
    if (read && path == kRankingPath) {
        return Answer(connection, MHD_HTTP_OK, RenderRankingPage(store_.Best(kRankingRows)), kHtml);
    }
    if (read && path == "/") return Answer(connection, MHD_HTTP_OK, RenderFrontPage(), kHtml);
    return Answer(connection, MHD_HTTP_NOT_FOUND, "not found\n", kPlainText);
}

RankingServer::RankingServer(RankingStore& store, ServerLimits limits)
    : store_(store), limits_(limits), deadlines_(std::make_unique<ConnectionDeadlines>(kHeadTime, kBodyTime)) {}

RankingServer::~RankingServer() { Stop(); }

bool RankingServer::Start(const std::string& host, int port, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error != nullptr) *error = text;
        if (listenFd_ >= 0) close(listenFd_);
        listenFd_ = -1;
        return false;
    };
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) return fail(gai_strerror(rc));
    const int family = found->ai_family;
    listenFd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    const bool bound = listenFd_ >= 0 && setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                       bind(listenFd_, found->ai_addr, found->ai_addrlen) == 0 && listen(listenFd_, 4096) == 0;
    freeaddrinfo(found);
    if (!bound) return fail(std::strerror(errno));
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&address)->sin_port);

    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC;
    if (family == AF_INET6) flags |= MHD_USE_IPv6;
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Callbacks::Access, this, MHD_OPTION_LISTEN_SOCKET, listenFd_,
        MHD_OPTION_THREAD_POOL_SIZE, limits_.threads, MHD_OPTION_CONNECTION_LIMIT, limits_.connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.connectionsPerIp, MHD_OPTION_CONNECTION_TIMEOUT,
        limits_.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_NOTIFY_CONNECTION,
        &Callbacks::Connection, deadlines_.get(), MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::Completed, nullptr,
        MHD_OPTION_END);
    if (daemon_ == nullptr) return fail("the HTTP server could not start");
    listenFd_ = -1;  // the daemon owns and closes it
    return true;
}

void RankingServer::Stop() {
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

}  // namespace rankingserver
