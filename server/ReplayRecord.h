#pragma once

// A recorded run as the server takes it: text lines, with the header lines "seed:S",
// "frames:N" and "rules:R" (the rules version it was played under) among the key spans
// ("FROM-TO:key,key"). The server reads only the header; the simulator checks the rest.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rankingserver {

inline constexpr size_t kMaxRecordBytes = 64 * 1024;
// A record is taken only this long after its entry was made.
inline constexpr int64_t kRecordWindowSeconds = 10 * 60;

struct RecordHeader {
    int64_t frames = 0;
    std::optional<int64_t> rules;  // none: the record predates rules versions
};

// The header of `text`, or nullopt with the reason: a frame count (a positive number) is
// needed, each header line at most once, and only printable ASCII, tabs and line feeds.
std::optional<RecordHeader> ParseRecordHeader(std::string_view text, std::string* reason);

}  // namespace rankingserver
