#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// sequence (text is UTF-8 here, so a byte limit must not split a character).
std::string CutToBytes(std::string_view text, size_t maxBytes);
