#pragma once

#include <chrono>
#include <string_view>

#include "ranking/RankingSettings.h"
#include "ranking/SubmitRequest.h"

// How long a submission may take at each step; the game uses these values.
struct SubmitLimits {
    std::chrono::milliseconds connect{5000};  // name lookup and connect together
    std::chrono::milliseconds send{2000};     // handing the request to the server
    std::chrono::milliseconds answer{5000};   // the server's status line, after the send
};

// Sends `record` to the ranking script as one POST over a fresh connection and reads the
// server's status line. Sent only when the server answered 2xx; otherwise the failure says why.
// Blocks the caller for at most the sum of the limits.
SubmitResult SubmitScore(const SendRecord& record, const RankingEndpoint& endpoint, const SubmitLimits& limits = {});

// Sends the recorded run `run` of entry `entryId` to the same server (POST /replays/<id>) with
// the same limits. Sent on 2xx; otherwise the failure says why in the player's words (the entry
// is unknown, already has its run, is too old, the run is too large, the server is busy).
SubmitResult SubmitRun(int64_t entryId, std::string_view run, const RankingEndpoint& endpoint,
                       const SubmitLimits& limits = {});

// The status code of an HTTP status line ("HTTP/1.0 200 OK" gives 200), or -1 when the line
// is not one.
int StatusCodeOf(std::string_view statusLine);
