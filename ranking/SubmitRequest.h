#pragma once

// The bytes of one score submission: an HTTP/1.0 POST with line-feed line ends, a single
// Content-Length header and the form body score=..&name=..&url=..&comm=.. plus a final line
// feed that the length does not count.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Filled by the score dialog just before each submission.
struct SendRecord {
    int32_t sendScore = 0;
    std::string sendName;     // at most 19 bytes, never empty when sent
    std::string sendUrl;      // at most 39 bytes
    std::string sendComment;  // at most 79 bytes
};

// What a submission came to: sent (the server answered 2xx), or why not, in words for the
// player ("connection refused (localhost:8080)", "no answer within 5 s", "the server answered 503").
struct SubmitResult {
    bool sent = false;
    std::string failure;
    // A score the server took: the new entry's id when its answer named one ("id:<n>" in the body).
    std::optional<int64_t> entryId;
};

// One field value as it goes into the body: "%", "&", "=", "+" and every byte below 0x21 or above
// 0x7E become %XX (upper-case hex), all other bytes go out unchanged. A value thus cannot add or
// split fields, and a form decoder gives back the bytes typed, while an ordinary value such as
// "http://" is sent as it is.
std::string EscapeField(std::string_view value);

// The whole request for `record`, posted to `script`, with each value escaped by EscapeField;
// Content-Length is the body's length without its final line feed.
std::string BuildSubmitRequest(const SendRecord& record, std::string_view script);

// The POST that hands entry `entryId`'s recorded run (text) to the server: /replays/<id>,
// Content-Type text/plain.
std::string BuildRunRequest(int64_t entryId, std::string_view run, std::string_view host);

// The entry id of a score post's answer, from what followed its status line (the headers, a blank
// line, then a body whose lines include "id:<n>"); nullopt when it names none.
std::optional<int64_t> EntryIdOfAnswer(std::string_view afterStatusLine);
