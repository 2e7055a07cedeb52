/*
 * Sends a score or its recorded run to the ranking server and turns what came back into a
 * SubmitResult. Each submission is one blocking exchange; Took decides by the status line whether
 * it succeeded, and a failed one gets a sentence that says why. Runs try RunRefusal first and fall
 * back on Failure, while scores use Failure alone. The same limits must go to the exchange and to
 * Failure, since the timeout texts quote them.
 */
#include "ranking/RankingClient.h"

#include <cctype>
#include <string>
#include <system_error>

#include "platform/net/ServicePort.h"
#include "platform/net/TcpSend.h"
#include "platform/window/RecordedRun.h"

namespace {

// "5 s", "1.5 s", "200 ms".
std::string Duration(std::chrono::milliseconds limit) {
    // A limit that whole seconds or tenths cannot show exactly stays in milliseconds: 1500 gives
    // "1.5 s", but 1250 gives "1250 ms".
    const auto ms = limit.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    if (ms > 1000 && ms % 100 == 0) return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
    return std::to_string(ms) + " ms";
}

// The system's text for an error number, starting in lower case ("connection refused").
std::string ErrorWords(int error) {
    std::string text = std::system_category().message(error);
    // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast.
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Meant for exchanges that Took refused. Only Answered leaves the switch by its break, so
// firstLine is read just when an answer came.
std::string Failure(const net::Exchange& exchange, const std::string& where, const SubmitLimits& limits) {
    using net::SendResult;
    switch (exchange.result) {
        case SendResult::NoHost: return "the host was not found (" + where + ")";
        case SendResult::NoSocket: return ErrorWords(exchange.error);
        case SendResult::ConnectFailed: return ErrorWords(exchange.error) + " (" + where + ")";
        case SendResult::ConnectTimedOut:
            return "no connection within " + Duration(limits.connect) + " (" + where + ")";
        case SendResult::SendFailed:
        case SendResult::ReceiveFailed: return "the connection broke: " + ErrorWords(exchange.error);
        case SendResult::SendTimedOut: return "the server took no request within " + Duration(limits.send);
        case SendResult::Closed: return "the server closed the connection without an answer";
        case SendResult::AnswerTimedOut: return "no answer within " + Duration(limits.answer);
        case SendResult::Answered: break;
    }
    const int status = StatusCodeOf(exchange.firstLine);
    if (status < 0) return "the server's answer was not understood";
    return "the server answered " + std::to_string(status);
}

}  // namespace

int StatusCodeOf(std::string_view line) {
    // "HTTP/" digit "." digit SP 3DIGIT, then SP and a reason or nothing.
    if (line.size() < 12 || !line.starts_with("HTTP/") || !std::isdigit(static_cast<unsigned char>(line[5])) ||
        line[6] != '.' || !std::isdigit(static_cast<unsigned char>(line[7])) || line[8] != ' ')
        return -1;
    int code = 0;
    for (size_t i = 9; i < 12; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return -1;
        code = code * 10 + (line[i] - '0');
    }
    if (line.size() > 12 && line[12] != ' ') return -1;
    return code >= 100 ? code : -1;
}

namespace {

// Enough for an answer's headers and a short body such as "OK\nid:123\n".
constexpr size_t kAnswerRestLimit = 4096;

uint16_t PortOf(const RankingEndpoint& endpoint) {
    return endpoint.port != 0 ? endpoint.port : net::ServicePort("http", "tcp", 80);
}

// An unreadable status line gives -1, which lies outside 200 to 299 and so counts as a failure.
bool Took(const net::Exchange& exchange) {
    if (exchange.result != net::SendResult::Answered) return false;
    const int status = StatusCodeOf(exchange.firstLine);
    return status >= 200 && status <= 299;
}

// Why the server turned a run away, by the status it answered.
std::string RunRefusal(int status) {
    switch (status) {
        case 404: return "the server does not know this score's entry";
        case 409: return "the entry already has its run";
        case 410: return "it is more than 10 minutes since the score was sent";
        case 413: return "the run is larger than the server takes (64 KiB)";
        case 400: return "the server did not take it for a recorded run";
        case 429:
        case 503: return "the server is busy (it answered " + std::to_string(status) + ")";
        // Empty tells SubmitRun to use the general text instead: a 500 ends as "the server
        // answered 500".
        default: return {};
    }
}

}  // namespace

// The rest of the answer is read too, up to kAnswerRestLimit, because the entry id is taken from
// it; on failure entryId keeps its default.
SubmitResult SubmitScore(const SendRecord& record, const RankingEndpoint& endpoint, const SubmitLimits& limits) {
    const uint16_t port = PortOf(endpoint);
    const net::Exchange exchange =
        net::SendAndReadFirstLine(endpoint.rankingHost, port, BuildSubmitRequest(record, endpoint.rankingScript),
                                  limits.connect, limits.send, limits.answer, kAnswerRestLimit);
    SubmitResult result;
    result.sent = Took(exchange);
    if (result.sent)
        result.entryId = EntryIdOfAnswer(exchange.rest);
    else
        result.failure = Failure(exchange, endpoint.rankingHost + ":" + std::to_string(port), limits);
    return result;
}

SubmitResult SubmitRun(int64_t entryId, std::string_view run, const RankingEndpoint& endpoint,
                       const SubmitLimits& limits) {
    SubmitResult result;
    // A run over the limit is refused here without a connection, in the same words as the server's
    // 413; one of exactly kRecordLimit bytes is still sent.
    if (run.size() > wnd::kRecordLimit) {
        result.failure = RunRefusal(413);
        return result;
    }
    const uint16_t port = PortOf(endpoint);
    const net::Exchange exchange =
        net::SendAndReadFirstLine(endpoint.rankingHost, port, BuildRunRequest(entryId, run, endpoint.rankingHost),
                                  limits.connect, limits.send, limits.answer);
    result.sent = Took(exchange);
    if (!result.sent) {
        // The status is looked at only when an answer came. Otherwise, or when RunRefusal has no
        // words for it, this stays empty and Failure supplies the text.
        const std::string refusal =
            exchange.result == net::SendResult::Answered ? RunRefusal(StatusCodeOf(exchange.firstLine)) : "";
        result.failure =
            refusal.empty() ? Failure(exchange, endpoint.rankingHost + ":" + std::to_string(port), limits) : refusal;
    }
    return result;
}
