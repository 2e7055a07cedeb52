#pragma once

// A small settings file of "key = value" lines: blanks around key and value are dropped, lines
// that are empty or start with '#' are comments. A line without '=' or with an empty key is
// bad; the reader keeps going so the rest of the file still applies.

#include <string>
#include <string_view>
#include <vector>

namespace config {

struct Entry {
    int line = 0;  // from 1
    std::string key;
    std::string value;
};

struct BadLine {
    int line = 0;
    std::string text;
    std::string why;
};

struct KeyValueText {
    std::vector<Entry> entries;  // in file order; a key given twice appears twice
    std::vector<BadLine> bad;
};

KeyValueText ParseKeyValueText(std::string_view text);

}  // namespace config
