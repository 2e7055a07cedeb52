/*
 * Answers the game's score posts and serves the ranking and front pages on top of httplib. The
 * constructor sets limits and headers and ties the routes to store_, which must outlive the
 * server; process_and_close_socket handles an accepted connection and lets httplib parse the
 * request through a HeadNormalizingStream. Handlers can run on several threads at once and rely on
 * the store's own locking.
 */
#include "ranking/server/RankingServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "ranking/server/HeadNormalizingStream.h"
#include "ranking/server/RankingPage.h"
#include "ranking/server/SubmissionForm.h"

namespace rankingserver {
namespace {

constexpr size_t kMaxHeadBytes = 8192;
constexpr size_t kMaxBodyBytes = 4096;
// The deadline bounds the request as a whole, the time-out a single wait: a client sending one
// byte every 4 s passes the 5 s time-out but is cut off at 10 s.
constexpr auto kRequestDeadline = std::chrono::seconds(10);
constexpr auto kIoTimeout = std::chrono::seconds(5);

// Routes are regular expressions; the paths are meant literally.
std::string Literal(std::string_view path) {
    // With the dot escaped, "ranking.html" does not match "rankingXhtml"; other special characters
    // pass as they are, so the paths must not contain them.
    std::string pattern;
    for (char c : path) {
        if (c == '.') pattern += '\\';
        pattern += c;
    }
    return pattern;
}

}  // namespace

RankingServer::RankingServer(RankingStore& store) : store_(store) {
    set_payload_max_length(kMaxBodyBytes);
    set_read_timeout(kIoTimeout);
    set_write_timeout(kIoTimeout);
    // Nothing on these pages needs a script; a stored value that slipped through escaping could
    // not run one either.
    set_default_headers({{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
                         {"X-Content-Type-Options", "nosniff"},
                         {"Referrer-Policy", "no-referrer"}});

    Post(Literal(kSubmitPath), [this](const httplib::Request& request, httplib::Response& response) {
        std::string reason;
        auto submission = ParseSubmission(request.body, &reason);
        if (!submission) {
            response.status = 400;
            response.set_content("refused: " + reason + "\n", "text/plain; charset=utf-8");
        } else if (!store_.Add(*submission)) {
            response.status = 500;
            response.set_content("the score could not be stored\n", "text/plain; charset=utf-8");
        } else {
            response.set_content("OK\n", "text/plain; charset=utf-8");
        }
    });
    Get(Literal(kRankingPath), [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(RenderRankingPage(store_.Best(kRankingRows)), "text/html; charset=utf-8");
    });
    Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(RenderFrontPage(), "text/html; charset=utf-8");
    });
}

bool RankingServer::process_and_close_socket(socket_t sock) {
    bool ok = false;
    {
        HeadNormalizingStream stream(sock, HeadNormalizingStream::Clock::now() + kRequestDeadline,
                                     std::chrono::duration_cast<std::chrono::milliseconds>(kIoTimeout),
                                     kMaxHeadBytes);
        bool closed = false;
        // Passing true for close_connection limits the connection to this one request.
        ok = process_request(stream, true, closed, [](httplib::Request&) {});
    }
    // The override is in charge of the socket and closes it on success and failure alike, once the
    // stream using it is gone.
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return ok;
}

}  // namespace rankingserver
