#pragma once

// One outgoing TCP connection that carries one message and reads back the first line of the
// answer.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

enum class SendResult {
    Answered,         // the message went out and the peer's first line came back
    NoHost,           // the name lookup failed or did not answer in time
    NoSocket,         // no socket could be made (error in `error`)
    ConnectFailed,    // refused or unreachable (error in `error`)
    ConnectTimedOut,  // the connection was not made in time
    SendFailed,       // the connection broke while sending (error in `error`)
    SendTimedOut,     // the peer did not take the message in time
    ReceiveFailed,    // the connection broke while waiting for the answer (error in `error`)
    Closed,           // the peer closed the connection without a whole first line
    AnswerTimedOut,   // no whole first line in time
};

struct Exchange {
    SendResult result = SendResult::NoHost;
    int error = 0;          // the errno value where the result names one
    std::string firstLine;  // with Answered: the answer's first line, without its line end
    std::string rest;       // with Answered and a rest limit: what followed the first line
};

// Looks `host` up (see LookUpHost), connects to `port`, sends every byte of `message` (however
// many pieces the kernel takes it in), reads the answer up to its first line feed (at most
// 1 KiB) and closes. Lookup and connect together end by `connectBudget`; the send has
// `sendBudget` more, the answer `answerBudget` after the send. Never raises a signal for a
// closed peer. With `restLimit` above 0, what follows the first line is read on into `rest`
// until the peer closes, `restLimit` bytes have come or the answer's time is up.
Exchange SendAndReadFirstLine(const std::string& host, uint16_t port, std::string_view message,
                              std::chrono::milliseconds connectBudget, std::chrono::milliseconds sendBudget,
                              std::chrono::milliseconds answerBudget, size_t restLimit = 0);

}  // namespace net
