#include "ranking/SubmitRequest.h"

#include <cstdio>

std::string FormEncode(std::string_view value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
                     c == '-' || c == '.' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string BuildSubmitRequest(const SendRecord& record, std::string_view script) {
    std::string body = "score=" + std::to_string(record.sendScore) + "&name=" + FormEncode(record.sendName) +
                       "&url=" + FormEncode(record.sendUrl) + "&comm=" + FormEncode(record.sendComment);
    // The length counts the body up to, not including, the line feed that ends it.
    std::string request = "POST ";
    request += script;
    request += " HTTP/1.0\nContent-Length:" + std::to_string(body.size()) + "\n\n";
    request += body;
    request += '\n';
    return request;
}
