#pragma once

// Tokens of the .x binary format: little-endian 16-bit token codes, some followed by a record.
// Integer and float lists are handed out one value at a time, so the parser reads both formats
// the same way. Keyword tokens (template, DWORD, array...) arrive as Name tokens with their text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/xfile/Token.h"

namespace xfile {

class BinaryLexer {
public:
    static constexpr bool kEscapedStrings = false;

    // `data` starts after the 16-byte header; `floatBits` is 32 or 64.
    BinaryLexer(std::string_view data, std::size_t baseOffset, uint32_t floatBits);

    const Token& Peek() const { return current_; }
    void Advance() { Scan(); }
    std::size_t Remaining() const { return data_.size() - pos_; }

private:
    void Scan();
    void NextListValue();
    // Reads one record into the current token; true when it was a list to hand out (or skip).
    bool ScanRecord();
    uint32_t ReadU32(std::size_t at) const;
    void Need(std::size_t at, std::size_t bytes, const char* what) const;

    std::string_view data_;
    std::size_t pos_ = 0;
    std::size_t base_ = 0;
    uint32_t floatBytes_ = 4;
    // The list being handed out value by value.
    enum class List : uint8_t { None, Integers, Floats } list_ = List::None;
    uint32_t listLeft_ = 0;
    Token current_;
};

}  // namespace xfile
