#pragma once

// The bytes of one score submission: an HTTP/1.0 POST with line-feed line ends, a single
// Content-Length header and the form body score=..&name=..&url=..&comm=.. plus a final line
// feed that the length does not count.

#include <cstdint>
#include <string>
#include <string_view>

// Filled by the score dialog just before each submission.
struct SendRecord {
    int32_t sendScore = 0;
    std::string sendName;     // at most 19 bytes, never empty when sent
    std::string sendUrl;      // at most 39 bytes
    std::string sendComment;  // at most 79 bytes
};

// application/x-www-form-urlencoded form of one value: letters, digits and "*-._" stay, a blank
// becomes "+", every other byte becomes %XX (upper-case hex).
std::string FormEncode(std::string_view value);

// The whole request for `record`, posted to `script`. Field values are form-encoded, so "&" or
// "=" in a name cannot add or change fields; Content-Length is the body's length without its
// final line feed.
std::string BuildSubmitRequest(const SendRecord& record, std::string_view script);
