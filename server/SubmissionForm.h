#pragma once

// The form a score arrives in: score=..&name=..&url=..&comm=.., each value form-encoded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rankingserver {

inline constexpr size_t kMaxName = 19;
inline constexpr size_t kMaxUrl = 39;
inline constexpr size_t kMaxComment = 79;

struct Submission {
    int32_t score = 0;
    std::string name;
    std::string url;
    std::string comment;
};

// Decodes one application/x-www-form-urlencoded value ("+" is a blank, %XX a byte). False on a
// broken escape.
bool DecodeFormValue(std::string_view encoded, std::string& decoded);

// Parses and checks a submission: score a signed 32-bit decimal; name 1 to 19 bytes, url up to
// 39, comment up to 79 (url and comm may be missing); every text valid UTF-8 without control
// characters; no field twice. Other fields are ignored. A line feed ending the body (sent but
// not counted by the game) is dropped. On refusal, `reason` says why.
std::optional<Submission> ParseSubmission(std::string_view body, std::string* reason);

}  // namespace rankingserver
