/*
 * Serves the ranking over HTTP with libmicrohttpd. The library calls Access several times per
 * request: with the head, which is checked against limits and post rates, with pieces of the body,
 * and at its end, when Route picks the answer. Requests that need the store go through Defer,
 * which suspends the connection and queues a job; the worker settles a shared Deferred, the
 * connection resumes, and Access sends the reply. Stopping follows a strict order: take no more
 * requests, finish the queued jobs, send their answers, then end the library's threads.
 */
#include "server/RankingServer.h"

#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <ctime>
#include <string_view>

#include "server/ConnectionDeadlines.h"
#include "server/RankingPage.h"
#include "server/ReplayRecord.h"
#include "server/StoreErrorLog.h"
#include "server/StoreWorkers.h"
#include "server/SubmissionForm.h"

namespace rankingserver {
namespace {

// Room for a full head and the answer's headers; a head past it is refused by the library.
constexpr size_t kConnectionMemory = 10 * 1024;
// After an answer sent before the whole body arrived, the client gets this long to stop.
constexpr auto kRefusedLinger = std::chrono::seconds(1);
// On a stop, the answers the store workers have made get this long to be sent.
constexpr auto kStopSendTime = std::chrono::seconds(1);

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
constexpr const char* kJson = "application/json";

constexpr const char* kUnavailable = "The ranking is unavailable; try again shortly.\n";
constexpr const char* kStopping = "the server is stopping; try again shortly\n";

using Handle = ConnectionDeadlines::Handle;

// What the server keeps per connection.
struct ConnectionState {
    // Made when the connection starts and deleted when it closes. The flag below is never reset;
    // each answer carries "Connection: close", so one connection serves one request.
    Handle deadline;
    bool controlInTarget = false;  // the decoded path or query holds a control byte
};

// Works only after the library has announced the connection as started, because
// Callbacks::Connection sets the pointer read here.
ConnectionState& State(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return *static_cast<ConnectionState*>(info->socket_context);
}

// An address as the per-address limits key it: its bytes.
std::string AddressKey(const sockaddr* address) {
    if (address == nullptr) return {};
    if (address->sa_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
        // 4 bytes for IPv4 and 16 for IPv6. The port is left out, so all connections of one host
        // share a key.
        return std::string(reinterpret_cast<const char*>(&in), sizeof in);
    }
    if (address->sa_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return std::string(reinterpret_cast<const char*>(&in6), sizeof in6);
    }
    return {};
}

// Includes the tab; FindControl makes an exception for it.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Whole seconds, at least one, for Retry-After.
std::string Seconds(std::chrono::steady_clock::duration wait) {
    // Rounds up, so that a client which waits as told does not come back too early: 1.2 s gives 2.
    return std::to_string(std::max<int64_t>(1, std::chrono::ceil<std::chrono::seconds>(wait).count()));
}

// Open connections at which those without a head are shed. The room above it is for requests
// that cannot be shed (their head is in) and sockets shut down but not yet closed; every
// connection an attacker holds beyond it waits in the listen queue, ahead of real clients.
unsigned ShedAt(unsigned connections) {
    // The room kept free is a sixteenth of the limit, at most 256, but never less than a
    // sixty-fourth. 1000 connections keep 62 free and shed at 938; 100000 keep 1562 and shed at
    // 98438. Below 16 connections nothing is kept free.
    return connections - std::max(connections / 64, std::min(connections / 16, 256u));
}

}  // namespace

// An answer: status, body, type and, for 429 and 503, when to try again.
struct RankingServer::Reply {
    unsigned status;
    std::string body;
    // A plain pointer, so it must name text that lives as long as the reply, such as the constants
    // above.
    const char* type = kPlainText;
    std::string retryAfter;
    std::string download;  // Content-Disposition, for a file to save
};

namespace {

using Reply = RankingServer::Reply;

// Queues the reply on the connection. The library copies the body, so `reply` may be gone as soon
// as this returns, and MHD_destroy_response gives up only our own reference: the queued response
// stays until it is sent. Must be called from within a library callback, with the connection not
// suspended.
MHD_Result Answer(MHD_Connection* connection, const Reply& reply) {
    MHD_Response* response =
        MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    for (const auto& [name, value] : kCommonHeaders) MHD_add_response_header(response, name, value);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.type);
    if (!reply.retryAfter.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER, reply.retryAfter.c_str());
    if (!reply.download.empty()) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_DISPOSITION, reply.download.c_str());
    }
    const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result Answer(MHD_Connection* connection, unsigned status, const std::string& body, const char* type) {
    return Answer(connection, Reply{status, body, type});
}

// A reply a store worker (or the deadline) gives a suspended request: the first one settles
// it and resumes the connection, any later one is dropped.
class Deferred {
public:
    explicit Deferred(MHD_Connection* connection) : connection_(connection) {}
    // Called by the job, by its expiry or by Defer itself when the queue is full, in any order and
    // from different threads.
    void Settle(Reply reply) {
        {
            std::lock_guard lock(mutex_);
            // A later caller must not go on to the resume below: the connection may have been
            // answered and closed by then.
            if (settled_) return;
            settled_ = true;
            reply_ = std::move(reply);
        }
        // Done after the reply is stored and the lock released, since Access may read the reply on
        // another thread straight away. Only the caller that settled gets here, so the connection
        // is resumed once.
        MHD_resume_connection(connection_);
    }
    // The reply, once settled (the connection is resumed only then).
    const Reply& reply() const { return reply_; }

private:
    MHD_Connection* const connection_;
    std::mutex mutex_;
    bool settled_ = false;
    // The status 0 is only a filler until Settle puts a real reply here.
    Reply reply_{0, {}};
};

}  // namespace

// One request's state, from its head to its answer.
struct RankingServer::Request {
    std::string body;
    bool cut = false;                    // answered while the body was still arriving; the rest is dropped
    // Shared with the queued job, which may still be running when the deadline has answered and
    // this request has been deleted.
    std::shared_ptr<Deferred> deferred;  // the store's answer, once asked
    bool counted = false;                // among the requests a stop waits for
};

namespace {

using Request = RankingServer::Request;

// Looks at the prefix only; whether a valid id follows is left to RecordEntryId.
bool IsRecordPath(std::string_view path) { return path.starts_with(kReplayPrefix); }

// The most a request's body may hold: a recorded run's upload, or anything else.
size_t BodyLimit(std::string_view path, std::string_view method) {
    // Applied twice: CheckHead compares the declared length with it, and Access counts the bytes
    // that really arrive.
    return method == MHD_HTTP_METHOD_POST && IsRecordPath(path) ? kMaxRecordBytes : kMaxBodyBytes;
}

std::string TooLarge(size_t limit) { return "the body is larger than " + std::to_string(limit) + " bytes"; }

// The entry id a record path names ("/replays/<digits>"), or 0.
int64_t RecordEntryId(std::string_view path) {
    // `path` must begin with the prefix, as IsRecordPath has checked; substr throws on a path
    // shorter than it.
    std::string_view digits = path.substr(std::string_view(kReplayPrefix).size());
    int64_t id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // 18 digits always fit into an int64_t. The comparison with `end` refuses trailing text, and
    // id > 0 refuses zero and negative numbers: "/replays/7" gives 7, while "/replays/7x" and
    // "/replays/-7" give 0.
    const bool ok = !digits.empty() && digits.size() <= 18 && digits.front() != '+' && ec == std::errc() &&
                    end == digits.data() + digits.size() && id > 0;
    return ok ? id : 0;
}

// The library answers only once the body is complete; a chunked body that passes the limit is
// answered here, on the socket, and the connection ends shortly after.
void AnswerTooLarge(MHD_Connection* connection, size_t limit) {
    std::string text = "HTTP/1.1 413 Payload Too Large\r\n";
    for (const auto& [name, value] : kCommonHeaders) text += std::string(name) + ": " + value + "\r\n";
    const std::string body = "refused: " + TooLarge(limit) + "\n";
    text += std::string("Content-Type: ") + kPlainText + "\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body;
    // The send is a single attempt: MSG_DONTWAIT keeps a full socket from holding up the library's
    // thread and its other connections, and MSG_NOSIGNAL keeps a closed one from raising SIGPIPE.
    const int fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
    (void)send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Closes only the sending side, so the client sees the end of the answer while the bytes it is
    // still sending can be read.
    shutdown(fd, SHUT_WR);
}

MHD_Result FindControl(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value, size_t valueSize) {
    auto* found = static_cast<bool*>(cls);
    // Views with explicit sizes are used so that bytes after a NUL are looked at too.
    for (std::string_view text : {std::string_view(key, keySize), std::string_view(value, valueSize)}) {
        // A tab is legal inside a header value. The flag is only ever raised, never lowered, so
        // one call cannot undo what an earlier one found.
        for (char c : text) *found = *found || (IsControl(static_cast<unsigned char>(c)) && c != '\t');
    }
    return MHD_YES;
}

struct HeaderCount {
    const char* name;
    int count = 0;
    // Points into the library's memory for this request; not to be kept beyond it.
    const char* last = nullptr;
};

MHD_Result CountHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* count = static_cast<HeaderCount*>(cls);
    // Header names are the same in upper and lower case.
    if (strcasecmp(key, count->name) == 0) {
        ++count->count;
        count->last = value;
    }
    return MHD_YES;
}

// Counts by walking through all headers, because a lookup by name would give one value and hide a
// repeated header.
HeaderCount Count(MHD_Connection* connection, const char* name) {
    HeaderCount count{name};
    MHD_get_connection_values(connection, MHD_HEADER_KIND, CountHeader, &count);
    return count;
}

// Checks the head against the limits before any of the body is read: the status to refuse
// with and why, or 0.
unsigned CheckHead(MHD_Connection* connection, std::string_view path, std::string_view method, std::string* reason) {
    const MHD_ConnectionInfo* size = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (size != nullptr && size->header_size > kMaxHeadBytes) {
        *reason = "the head is larger than 8192 bytes";
        return MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE;
    }
    // Starts from what Unescape noticed in the path and query, then adds the headers' findings.
    bool control = State(connection).controlInTarget;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, FindControl, &control);
    if (control) {
        *reason = "a control byte in the path or a header";
        return MHD_HTTP_BAD_REQUEST;
    }
    const HeaderCount length = Count(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const HeaderCount encoding = Count(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    // Two lengths, or a length along with chunks, leave open where the body ends; a proxy in front
    // could read the same bytes differently from this server.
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
        // from_chars takes no sign or blank for an unsigned number and reports overflow. Comparing
        // `end` refuses a value such as "12abc", of which only the 12 would be read.
        if (ec != std::errc() || end != text.data() + text.size()) {
            *reason = "a broken Content-Length";
            return MHD_HTTP_BAD_REQUEST;
        }
        // Refuses a body that announces itself as too large before any of it is read. Chunks
        // announce no total, so Access has to check those as they come in.
        if (bytes > BodyLimit(path, method)) {
            *reason = TooLarge(BodyLimit(path, method));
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
    static MHD_Result Accept(void* cls, const sockaddr* address, socklen_t) {
        // MHD_NO makes the library close the new connection before any request is read from it.
        return static_cast<ConnectionDeadlines*>(cls)->MayOpen(AddressKey(address)) ? MHD_YES : MHD_NO;
    }

    // Pairs Opened with Closed for every connection and owns the ConnectionState in between, which
    // State hands to the other callbacks.
    static void Connection(void* cls, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code) {
        auto& deadlines = *static_cast<ConnectionDeadlines*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const int fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
            const auto* address = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            *socketContext = new ConnectionState{
                deadlines.Opened(fd, AddressKey(address != nullptr ? address->client_addr : nullptr))};
        } else if (*socketContext != nullptr) {
            auto* state = static_cast<ConnectionState*>(*socketContext);
            deadlines.Closed(state->deadline);
            delete state;
            *socketContext = nullptr;
        }
    }

    // Decodes the path and query as the library would, noting a control byte (a NUL would
    // otherwise end the path early).
    static size_t Unescape(void*, MHD_Connection* connection, char* text) {
        // Runs while the request line is being read, before Access is first called, so the flag is
        // ready for CheckHead. "%0a", for example, turns into the byte 0x0a and sets it. The
        // returned length is used for the loop, as a decoded NUL would stop anything that looks
        // for the string's end.
        const size_t length = MHD_http_unescape(text);
        for (size_t i = 0; i < length; ++i) {
            if (IsControl(static_cast<unsigned char>(text[i]))) State(connection).controlInTarget = true;
        }
        return length;
    }

    static void Completed(void* cls, MHD_Connection*, void** requestContext, MHD_RequestTerminationCode) {
        auto* request = static_cast<Request*>(*requestContext);
        // Called at the end of a request, also when the client went away, so each request that
        // Defer counted is taken off again. The pointer is null if the head never got as far as
        // Access.
        if (request != nullptr && request->counted) static_cast<RankingServer*>(cls)->Answered();
        delete request;
        *requestContext = nullptr;
    }

    // A request moves through these branches in order: no Request yet means the head, a non-zero
    // upload size a piece of the body, and zero its end. A set `deferred` means the connection was
    // suspended and has been resumed.
    static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                             const char* uploadData, size_t* uploadSize, void** requestContext) {
        auto& server = *static_cast<RankingServer*>(cls);
        Handle& handle = State(connection).deadline;
        auto* request = static_cast<Request*>(*requestContext);
        if (request == nullptr) {  // the head is complete
            server.deadlines_->HeadArrived(handle);
            *requestContext = request = new Request;
            if (server.Stopping()) {
                server.deadlines_->RequestComplete(handle);
                return Answer(connection, server.StoppingReply());
            }
            std::string reason;
            // `url` is already decoded here, so the checks and the routing see the same path.
            if (unsigned status = CheckHead(connection, url, method, &reason)) {
                server.deadlines_->RequestComplete(handle);
                return Answer(connection, status, "refused: " + reason + "\n", kPlainText);
            }
            const bool score = url == std::string_view(kSubmitPath);
            if (method == std::string_view(MHD_HTTP_METHOD_POST) && (score || IsRecordPath(url))) {
                const auto* address = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
                // Scores and records draw on separate buckets, so sending a score does not use up
                // the token its record needs. The token is taken after the head has passed its
                // checks but before the body comes, so a post whose body is refused later has
                // still spent one.
                const auto wait = (score ? server.posts_ : server.records_)
                                      .Take(AddressKey(address != nullptr ? address->client_addr : nullptr));
                if (wait.count() > 0) {
                    server.deadlines_->RequestComplete(handle);
                    return Answer(connection, Reply{MHD_HTTP_TOO_MANY_REQUESTS, "too many posts; try again later\n",
                                                    kPlainText, Seconds(wait)});
                }
            }
            // Returning without an answer asks the library to read on and call again.
            return MHD_YES;
        }
        // Must come before the checks below: a resumed call also has an upload size of 0 and would
        // be routed, and stored, a second time.
        if (request->deferred) return Answer(connection, request->deferred->reply());  // back from the store
        if (*uploadSize != 0) {                                                        // a piece of the body
            const size_t limit = BodyLimit(url, method);
            // Compares before appending, so the held body never exceeds the limit. A body of
            // exactly the limit passes: with a limit of 100, 60 bytes held and 40 arriving are
            // fine, and 41 are not.
            if (!request->cut && request->body.size() + *uploadSize > limit) {
                AnswerTooLarge(connection, limit);
                server.deadlines_->EndWithin(handle, kRefusedLinger);
                request->cut = true;
                // Frees the memory at once; later pieces are accepted and thrown away.
                request->body = std::string();
            }
            // Setting the size to 0 afterwards tells the library that the whole piece was used;
            // otherwise it would offer the rest again.
            if (!request->cut) request->body.append(uploadData, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        if (request->cut) return MHD_NO;  // already answered: close
        server.deadlines_->RequestComplete(handle);
        return static_cast<MHD_Result>(server.Route(connection, *request, url, method));
    }
};

// Called once per request, when the body is complete. It either answers at once or passes the work
// to Defer. A known path with an unsuitable method, such as a POST to the ranking page, falls
// through to the 404 at the end.
int RankingServer::Route(MHD_Connection* connection, Request& request, std::string_view path, std::string_view method) {
    const bool read = method == MHD_HTTP_METHOD_GET || method == MHD_HTTP_METHOD_HEAD;
    if (method == MHD_HTTP_METHOD_POST && path == kSubmitPath) {
        std::string reason;
        auto submission = ParseSubmission(request.body, &reason);
        if (!submission) return Answer(connection, MHD_HTTP_BAD_REQUEST, "refused: " + reason + "\n", kPlainText);
        const Reply unstored{MHD_HTTP_SERVICE_UNAVAILABLE, "the score could not be stored; try again shortly\n",
                             kPlainText, Seconds(limits_.storeDeadline)};
        // The lambda keeps its own copies of the entry and the fallback reply, because it runs on
        // a worker's thread and the Request may be deleted before it ends.
        return Defer(connection, request, "add", unstored, [this, unstored, entry = *submission](std::string* error) {
            // 200 only once the entry is committed; the first line is all the game's first
            // clients read.
            int64_t id = 0;
            return store_.Add(entry, &id, error) ? Reply{MHD_HTTP_OK, "OK\nid:" + std::to_string(id) + "\n"} : unstored;
        });
    }
    if (IsRecordPath(path) && (read || method == MHD_HTTP_METHOD_POST)) {
        const int64_t id = RecordEntryId(path);
        if (id == 0) return Answer(connection, MHD_HTTP_NOT_FOUND, "no such entry\n", kPlainText);
        if (read) return ServeRecord(connection, request, id);
        return TakeRecord(connection, request, id);
    }
    if (read && (path == kRankingPath || path == kFeedPath)) {
        const char* flag = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "verified");
        // Any value other than "0" and "false" asks for verified entries, so "verified=1" and
        // "verified=no" both do. Without the argument the full list is given.
        const bool verifiedOnly = flag != nullptr && std::string_view(flag) != "0" && std::string_view(flag) != "false";
        const bool feed = path == kFeedPath;
        // Never an empty ranking for one that cannot be read.
        const Reply unavailable{MHD_HTTP_SERVICE_UNAVAILABLE, kUnavailable, kPlainText, Seconds(limits_.storeDeadline)};
        return Defer(connection, request, "read", unavailable,
                     [this, unavailable, verifiedOnly, feed](std::string* error) {
                         std::vector<StoredEntry> entries;
                         if (!store_.ReadRanking(kRankingRows, verifiedOnly, entries, error)) return unavailable;
                         return feed ? Reply{MHD_HTTP_OK, RenderRankingJson(entries, verifiedOnly), kJson}
                                     : Reply{MHD_HTTP_OK, RenderRankingPage(entries, verifiedOnly), kHtml};
                     });
    }
    if (read && path == "/") return Answer(connection, MHD_HTTP_OK, RenderFrontPage(), kHtml);
    return Answer(connection, MHD_HTTP_NOT_FOUND, "not found\n", kPlainText);
}

// Hands `work` to a store worker and leaves the connection suspended until a reply is settled.
// `work` must not touch the Request or the connection: both may be gone while it runs.
// `unavailable` is the answer when the deadline passes or the queue is full. `kind` is kept as a
// pointer, so it has to be a string literal.
int RankingServer::Defer(MHD_Connection* connection, Request& request, const char* kind, const Reply& unavailable,
                         std::function<Reply(std::string*)> work) {
    // Testing for a stop and counting the request happen under one lock, so Stop cannot miss a
    // request that slips in between.
    if (StoppingElseCount()) return Answer(connection, StoppingReply());
    request.counted = true;
    auto deferred = std::make_shared<Deferred>(connection);
    // Set before the connection can be resumed, because Access recognises the resumed call by it.
    request.deferred = deferred;
    StoreWorkers::Job job;
    // Counted from now, so time spent in the queue uses up the deadline as well.
    job.deadline = StoreWorkers::Clock::now() + limits_.storeDeadline;
    job.run = [this, deferred, kind, work = std::move(work)] {
        std::string error;
        Reply reply = work(&error);
        // The detailed reason goes to the log only; the client gets the general text of the reply.
        if (!error.empty()) errors_->Report(kind, error);
        // If the deadline has already answered, this reply is dropped, but what the store has done
        // stands: a score may be stored although its sender was told 503.
        deferred->Settle(std::move(reply));
    };
    job.expired = [this, deferred, kind, unavailable] {
        errors_->Report(kind,
                        "no answer from the store within " + std::to_string(limits_.storeDeadline.count()) + " ms");
        deferred->Settle(unavailable);
    };
    // Suspended first, so that no answer can resume it before.
    MHD_suspend_connection(connection);
    if (!workers_->Submit(std::move(job))) {
        errors_->Report("queue", "every store worker is busy and the queue is full");
        // Goes through Settle like any other reply: the connection is already suspended and has to
        // be resumed before it can be answered.
        deferred->Settle(unavailable);
    }
    return MHD_YES;
}

int RankingServer::TakeRecord(MHD_Connection* connection, Request& request, int64_t id) {
    std::string reason;
    // Parsed before the store is asked, so a malformed record takes up no worker.
    const auto header = ParseRecordHeader(request.body, &reason);
    if (!header) return Answer(connection, MHD_HTTP_BAD_REQUEST, "refused: " + reason + "\n", kPlainText);
    const Reply unstored{MHD_HTTP_SERVICE_UNAVAILABLE, "the record could not be stored; try again shortly\n",
                         kPlainText, Seconds(limits_.storeDeadline)};
    return Defer(connection, request, "record", unstored,
                 [this, unstored, id, rules = header->rules, record = std::move(request.body)](std::string* error) {
                     switch (store_.AttachRecord(id, record, rules, static_cast<int64_t>(std::time(nullptr)),
                                                 kRecordWindowSeconds, error)) {
                         case AttachResult::Attached:
                             // An optional callback, run on the store worker's thread once the
                             // store has taken the record. The answer is 202 because the
                             // verification itself comes later.
                             if (recordQueued_) recordQueued_();
                             return Reply{MHD_HTTP_ACCEPTED, "queued for verification\n"};
                         case AttachResult::UnknownEntry: return Reply{MHD_HTTP_NOT_FOUND, "no such entry\n"};
                         case AttachResult::HasRecord:
                             return Reply{MHD_HTTP_CONFLICT, "the entry already has a record\n"};
                         case AttachResult::TooLate:
                             return Reply{MHD_HTTP_GONE, "a record is taken only within 10 minutes of its entry\n"};
                         // Covers AttachResult::Failed; the reason is in `error`, which Defer
                         // reports.
                         default: return unstored;
                     }
                 });
}

int RankingServer::ServeRecord(MHD_Connection* connection, Request& request, int64_t id) {
    const Reply unavailable{MHD_HTTP_SERVICE_UNAVAILABLE, kUnavailable, kPlainText, Seconds(limits_.storeDeadline)};
    return Defer(connection, request, "read", unavailable, [this, unavailable, id](std::string* error) {
        std::string record;
        const int found = store_.ReadRecord(id, &record, error);
        // Negative means that the store failed and is worth another try; 0 means that the entry
        // has no record, so the client gets a 404.
        if (found < 0) return unavailable;
        if (found == 0) return Reply{MHD_HTTP_NOT_FOUND, "no record for this entry\n"};
        Reply reply{MHD_HTTP_OK, std::move(record)};
        // The name is built from the number alone, so nothing in it needs quoting.
        reply.download = "attachment; filename=\"helixmere-" + std::to_string(id) + ".keys\"";
        return reply;
    });
}

// Run at intervals by the store workers, as Start arranges. No client waits for it, so a failure
// is only logged and the next round tries again.
void RankingServer::Prune() {
    std::string error;
    if (store_.Prune(limits_.retention, static_cast<int64_t>(std::time(nullptr)), &error) < 0) {
        errors_->Report("prune", error);
    }
}

bool RankingServer::Stopping() {
    std::lock_guard lock(stopMutex_);
    return stopping_;
}

// True means that the server is stopping and the request was not counted. After false the caller
// must set `counted`, or Completed will not take it off and Stop waits out its full time.
bool RankingServer::StoppingElseCount() {
    std::lock_guard lock(stopMutex_);
    if (!stopping_) ++waiting_;
    return stopping_;
}

void RankingServer::Answered() {
    std::lock_guard lock(stopMutex_);
    // Wakes Stop when the last counted request has ended.
    if (--waiting_ == 0) answered_.notify_all();
}

RankingServer::Reply RankingServer::StoppingReply() const {
    return Reply{MHD_HTTP_SERVICE_UNAVAILABLE, kStopping, kPlainText, Seconds(limits_.storeDeadline)};
}

RankingServer::RankingServer(RankingStore& store, ServerLimits limits)
    : store_(store),
      limits_(limits),
      deadlines_(std::make_unique<ConnectionDeadlines>(
          ConnectionDeadlines::Limits{kHeadTime, kBodyTime, limits.connectionsPerIp, ShedAt(limits.connections)})),
      errors_(std::make_unique<StoreErrorLog>()),
      posts_(limits.posts),
      records_(limits.posts) {}

// Stop can be called more than once: each step checks or clears what it works on, so a second call
// finds nothing to do.
RankingServer::~RankingServer() { Stop(); }

bool RankingServer::Start(const std::string& host, int port, std::string* error) {
    // Used for every failure in Start; closes the listening socket only while it still belongs to
    // this object.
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
    // Only the first address found is used, even if the host name has several.
    const int family = found->ai_family;
    listenFd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // SO_REUSEADDR lets a restarted server bind the port while connections of the previous run
    // linger in TIME_WAIT.
    const bool bound = listenFd_ >= 0 && setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                       bind(listenFd_, found->ai_addr, found->ai_addrlen) == 0 && listen(listenFd_, 4096) == 0;
    freeaddrinfo(found);
    if (!bound) return fail(std::strerror(errno));
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // Asks for the port really bound: with port 0 the kernel chooses one, and port_ has to hold
    // that.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&address)->sin_port);

    // The workers exist before the daemon starts, because a request can reach Defer as soon as its
    // threads run.
    workers_ = std::make_unique<StoreWorkers>(limits_.storeWorkers, limits_.storeQueue);
    workers_->Every(limits_.pruneEvery, [this] { Prune(); });
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME;
    if (family == AF_INET6) flags |= MHD_USE_IPv6;
    // Accept and Connection receive the deadlines object, Access and Completed the server itself;
    // these pointers must match the casts in Callbacks. The port argument is 0 because the socket
    // passed in is already listening.
    daemon_ = MHD_start_daemon(
        flags, 0, &Callbacks::Accept, deadlines_.get(), &Callbacks::Access, this, MHD_OPTION_LISTEN_SOCKET, listenFd_,
        MHD_OPTION_THREAD_POOL_SIZE, limits_.threads, MHD_OPTION_CONNECTION_LIMIT, limits_.connections,
        MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::Connection, deadlines_.get(), MHD_OPTION_NOTIFY_COMPLETED,
        &Callbacks::Completed, this, MHD_OPTION_UNESCAPE_CALLBACK, &Callbacks::Unescape, nullptr, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        workers_.reset();
        return fail("the HTTP server could not start");
    }
    listenFd_ = -1;  // the daemon owns and closes it
    return true;
}

void RankingServer::StopTaking() {
    {
        std::lock_guard lock(stopMutex_);
        // Set before the listening socket is dealt with, so requests on connections already open
        // are refused from here on too. The check of quiescedFd_ below lets Stop call this again
        // after a separate StopTaking.
        stopping_ = true;
    }
    if (daemon_ != nullptr && quiescedFd_ < 0) {
        // The listening socket stops listening (the kernel refuses new connections and resets
        // those not yet accepted) but stays open until the daemon's threads are gone.
        quiescedFd_ = MHD_quiesce_daemon(daemon_);
        if (quiescedFd_ >= 0) shutdown(quiescedFd_, SHUT_RD);
    }
}

void RankingServer::Stop() {
    StopTaking();
    if (workers_) {
        // The requests the workers have taken are answered, within their deadlines, and the
        // answers sent before the library stops (which it may not do with a connection
        // suspended; Stop below answers any left 503).
        workers_->Drain();
        // Completed runs when an answer has been sent or its connection is lost, and lowers
        // waiting_. The wait is bounded, so a client that reads slowly cannot hold up the stop.
        std::unique_lock lock(stopMutex_);
        answered_.wait_for(lock, kStopSendTime, [this] { return waiting_ == 0; });
    }
    if (workers_) workers_->Stop();
    // Returns once the library's threads have ended. Only then may workers_ be destroyed, because
    // a callback still running could use it.
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    workers_.reset();
    // After MHD_quiesce_daemon the socket is ours again, so closing it falls to this method.
    if (quiescedFd_ >= 0) close(quiescedFd_);
    quiescedFd_ = -1;
}

}  // namespace rankingserver
