#include "platform/config/KeyValueFile.h"

namespace config {
namespace {

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

KeyValueText ParseKeyValueText(std::string_view text) {
    KeyValueText out;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            out.bad.push_back({number, std::string(line), "expected key = value"});
            continue;
        }
        const std::string_view key = Trim(line.substr(0, eq));
        if (key.empty()) {
            out.bad.push_back({number, std::string(line), "no key before '='"});
            continue;
        }
        out.entries.push_back({number, std::string(key), std::string(Trim(line.substr(eq + 1)))});
    }
    return out;
}

}  // namespace config
