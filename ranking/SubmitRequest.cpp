#include "ranking/SubmitRequest.h"

std::string EscapeField(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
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
