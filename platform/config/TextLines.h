#pragma once

// Reading small text files line by line: the settings file, the recorded run's header.

#include <string_view>

namespace config {

// `s` without the blanks (space, tab, carriage return) at either end.
inline std::string_view TrimBlanks(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the text up to the first of `ends` (or to the end) off the front of `*text`, ending
// included, and returns it without the ending.
inline std::string_view TakeLine(std::string_view* text, std::string_view ends = "\n") {
    const size_t end = text->find_first_of(ends);
    const std::string_view line = text->substr(0, end);
    *text = end == std::string_view::npos ? std::string_view{} : text->substr(end + 1);
    return line;
}

}  // namespace config
