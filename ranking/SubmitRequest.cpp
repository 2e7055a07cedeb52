/*
 * Writes the POST requests for a score and for its recorded run, and reads the new entry's id from
 * the answer to the first. BuildSubmitRequest passes the text values through EscapeField, and an
 * id found by EntryIdOfAnswer can go into the path that BuildRunRequest writes. The functions keep
 * no state and leave the sending to the caller.
 */
#include "ranking/SubmitRequest.h"

#include <charconv>

std::string EscapeField(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Unsigned bytes keep the kHex index within 0 to 15: 0xC3 gives 12 and 3, so "é" (C3 A9) goes
    // out as %C3%A9.
    for (unsigned char c : value) {
        const bool escaped = c < 0x21 || c > 0x7E || c == '%' || c == '&' || c == '=' || c == '+';
        if (escaped) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string BuildSubmitRequest(const SendRecord& record, std::string_view script) {
    std::string body = "score=" + std::to_string(record.sendScore) + "&name=" + EscapeField(record.sendName) +
                       "&url=" + EscapeField(record.sendUrl) + "&comm=" + EscapeField(record.sendComment);
    // The length counts the body up to, not including, the line feed that ends it.
    std::string request = "POST ";
    request += script;
    request += " HTTP/1.0\nContent-Length:" + std::to_string(body.size()) + "\n\n";
    request += body;
    request += '\n';
    return request;
}

std::string BuildRunRequest(int64_t entryId, std::string_view run, std::string_view host) {
    std::string request = "POST /replays/" + std::to_string(entryId) + " HTTP/1.0\r\nHost: ";
    request += host;
    request += "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(run.size()) + "\r\n\r\n";
    request += run;
    return request;
}

std::optional<int64_t> EntryIdOfAnswer(std::string_view rest) {
    // The body starts after the first empty line (line ends LF or CR LF).
    size_t body = std::string_view::npos;
    for (size_t at = 0; at < rest.size();) {
        const size_t end = rest.find('\n', at);
        std::string_view line = rest.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A line without its line feed cannot close the headers, so an answer cut off there names
        // no id.
        if (end == std::string_view::npos) break;
        at = end + 1;
        if (line.empty()) {
            body = at;
            break;
        }
    }
    if (body == std::string_view::npos) return std::nullopt;
    for (std::string_view text = rest.substr(body); !text.empty();) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.starts_with("id:")) continue;
        int64_t id = 0;
        // The number must fill the rest of the line: id:42 gives 42, while id:42x, id:-1 or a
        // space after the colon give nullopt without trying later lines.
        const auto [at, ec] = std::from_chars(line.data() + 3, line.data() + line.size(), id);
        if (ec == std::errc() && at == line.data() + line.size() && id >= 0 && line.size() > 3) return id;
        return std::nullopt;
    }
    return std::nullopt;
}
