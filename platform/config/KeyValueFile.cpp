/*
 * Splits settings text into entries and bad lines in one pass, with TakeLine shortening the view
 * until nothing is left.
 */
#include "platform/config/KeyValueFile.h"

#include "platform/config/TextLines.h"

namespace config {

KeyValueText ParseKeyValueText(std::string_view text) {
    KeyValueText out;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::string_view line = TrimBlanks(TakeLine(&text));
        if (line.empty() || line.front() == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            out.bad.push_back({number, std::string(line), "expected key = value"});
            continue;
        }
        const std::string_view key = TrimBlanks(line.substr(0, eq));
        if (key.empty()) {
            out.bad.push_back({number, std::string(line), "no key before '='"});
            continue;
        }
        // Only the first '=' splits the line, so "a = b=c" gives key "a" and value "b=c"; "a =" is
        // kept with an empty value.
        out.entries.push_back({number, std::string(key), std::string(TrimBlanks(line.substr(eq + 1)))});
    }
    return out;
}

}  // namespace config
