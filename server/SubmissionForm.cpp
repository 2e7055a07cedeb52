/*
 * Turns the raw body of a score post into a checked Submission, or a refusal with a reason.
 * ParseSubmission cuts the body at '&' and '=', decodes each half and gathers the pairs in a map;
 * the known fields are looked up and checked afterwards. Cutting comes before decoding, so an
 * escaped %26 or %3D stays part of its value. Length and UTF-8 checks therefore see decoded bytes,
 * not the escaped form.
 */
#include "server/SubmissionForm.h"

#include <charconv>
#include <map>

namespace rankingserver {
namespace {

// The -1 for a character that is no hex digit doubles in DecodeFormValue as the mark of a digit
// cut off by the end.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF) without C0
// controls or DEL.
bool IsCleanUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        int length = 0;
        uint32_t value = 0;
        uint32_t minimum = 0;
        // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above matches none of
        // these and is refused.
        if ((c & 0xE0) == 0xC0) {
            length = 2, value = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, value = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, value = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        // The minimum catches overlong forms: C0 AF decodes to 0x2F, which is below 0x80.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// from_chars skips no blanks and reports a value outside 32 bits as an error; the end test refuses
// leftovers such as the x of "12x".
bool ParseScore(std::string_view text, int32_t& score) {
    if (text.empty() || text.front() == '+') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), score);
    return error == std::errc() && end == text.data() + text.size();
}

bool Refuse(std::string* reason, const std::string& text) {
    if (reason != nullptr) *reason = text;
    return false;
}

// A minBytes of 0 makes the field optional, and a missing one leaves `out` empty. Limits count
// bytes: 19 hold six three-byte characters.
bool CheckText(const std::map<std::string, std::string>& fields, const char* key, size_t minBytes, size_t maxBytes,
               std::string& out, std::string* reason) {
    auto it = fields.find(key);
    if (it == fields.end()) {
        if (minBytes > 0) return Refuse(reason, std::string("missing field ") + key);
        out.clear();
        return true;
    }
    if (it->second.size() < minBytes || it->second.size() > maxBytes) {
        return Refuse(reason, std::string("field ") + key + " must have " + std::to_string(minBytes) + " to " +
                                  std::to_string(maxBytes) + " bytes");
    }
    if (!IsCleanUtf8(it->second)) {
        return Refuse(reason, std::string("field ") + key + " is not clean UTF-8 text");
    }
    out = it->second;
    return true;
}

}  // namespace

// "a%2Bb+c" becomes "a+b c". On false, `decoded` keeps what came before the broken escape.
bool DecodeFormValue(std::string_view encoded, std::string& decoded) {
    decoded.clear();
    for (size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            int high = i + 1 < encoded.size() ? HexValue(encoded[i + 1]) : -1;
            int low = i + 2 < encoded.size() ? HexValue(encoded[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += c;
        }
    }
    return true;
}

std::optional<Submission> ParseSubmission(std::string_view body, std::string* reason) {
    if (body.ends_with("\r\n")) {
        body.remove_suffix(2);
    } else if (body.ends_with('\n')) {
        body.remove_suffix(1);
    }
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        auto amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        // Without the npos test, amp + 1 would wrap to 0 and the last pair would be read forever.
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        std::string key, value;
        // A pair without '=' is a key with an empty value.
        if (!DecodeFormValue(pair.substr(0, eq), key) ||
            !DecodeFormValue(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), value)) {
            Refuse(reason, "broken percent escape");
            return std::nullopt;
        }
        // Keys are compared after decoding, and fields that are otherwise ignored may not repeat
        // either.
        if (!fields.emplace(std::move(key), std::move(value)).second) {
            Refuse(reason, "a field appears twice");
            return std::nullopt;
        }
    }

    Submission submission;
    auto score = fields.find("score");
    if (score == fields.end() || !ParseScore(score->second, submission.score)) {
        Refuse(reason, "score must be a 32-bit decimal integer");
        return std::nullopt;
    }
    if (!CheckText(fields, "name", 1, kMaxName, submission.name, reason) ||
        !CheckText(fields, "url", 0, kMaxUrl, submission.url, reason) ||
        !CheckText(fields, "comm", 0, kMaxComment, submission.comment, reason)) {
        return std::nullopt;
    }
    return submission;
}

}  // namespace rankingserver
