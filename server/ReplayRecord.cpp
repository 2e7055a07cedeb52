/*
 * Reads the few header values the server needs from a recorded run and refuses a text whose header
 * is damaged. The whole text is first checked for unprintable bytes, then cut into parts at line
 * feeds and semicolons, and a part with a colon is matched by its key. Other keys, key spans among
 * them, are passed over. The first fault ends the parse with its reason.
 */
#include "server/ReplayRecord.h"

#include <charconv>

namespace rankingserver {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The whole trimmed text has to be one decimal number: "12x", "+5", an empty text and a number too
// big for 64 bits are refused. The value may have been written even when the answer is false, so
// use it only on true.
bool Number(std::string_view text, int64_t least, int64_t& value) {
    text = Trimmed(text);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= least;
}

}  // namespace

std::optional<RecordHeader> ParseRecordHeader(std::string_view text, std::string* reason) {
    auto fail = [&](std::string why) -> std::optional<RecordHeader> {
        if (reason != nullptr) *reason = std::move(why);
        return std::nullopt;
    };
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t' && c != '\r') || byte >= 0x7f) {
            return fail("not a recorded run: a byte that is not printable text");
        }
    }
    RecordHeader header;
    bool seenFrames = false;
    bool seenSeed = false;
    // Lines, and ';'-separated parts of a line, as the simulator reads them.
    size_t start = 0;
    // With <=, an empty text or one ending in a separator yields a last empty part, which is
    // skipped for want of a colon.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\n;", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = Trimmed(text.substr(start, end - start));
        start = end + 1;
        const size_t colon = part.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = Trimmed(part.substr(0, colon));
        const std::string_view value = part.substr(colon + 1);
        int64_t number = 0;
        if (key == "frames") {
            if (seenFrames || !Number(value, 1, number))
                return fail("not a recorded run: a bad or repeated frames line");
            header.frames = number;
            seenFrames = true;
        } else if (key == "rules") {
            // The optional itself marks a rules line as seen, so rules 0 counts too.
            if (header.rules || !Number(value, 0, number))
                return fail("not a recorded run: a bad or repeated rules line");
            header.rules = number;
        } else if (key == "seed") {
            if (seenSeed || !Number(value, 0, number)) return fail("not a recorded run: a bad or repeated seed line");
            seenSeed = true;
        }
    }
    if (!seenFrames) return fail("not a recorded run: no frames line");
    return header;
}

}  // namespace rankingserver
