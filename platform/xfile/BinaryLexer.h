#pragma once

// Tokens of the .x binary format: little-endian 16-bit token codes, some followed by a record.
// Integer and float lists are handed out one value at a time, so the parser reads both formats
// the same way. Keyword tokens (template, DWORD, array...) arrive as Name tokens with their text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/xfile/LexerCursor.h"

namespace xfile {

class BinaryLexer : public LexerCursor {
public:
    static constexpr bool kEscapedStrings = false;

    // `data` starts after the 16-byte header; `floatBits` is 32 or 64.
    BinaryLexer(std::string_view data, std::size_t baseOffset, uint32_t floatBits);

    void Advance() { Scan(); }

    // When the current token is a value of a list that suits `type` (DWORD/SDWORD from integer
    // lists, FLOAT or DOUBLE from float lists of that size), copies it and up to `max` - 1 further
    // values of the list to `out` in one go and returns how many; 0 otherwise.
    uint64_t TakeList(Primitive type, uint8_t* out, uint64_t max);

private:
    void Scan();
    void NextListValue();
    // Reads one record into the current token; true when the caller is to go on to the next one
    // (a list to hand out or an empty one, a separator being skipped).
    bool ScanRecord();
    uint32_t ReadU32(std::size_t at) const;
    void Need(std::size_t at, std::size_t bytes, const char* what) const;

    uint32_t floatBytes_ = 4;
    // The list being handed out value by value.
    enum class List : uint8_t { None, Integers, Floats } list_ = List::None;
    uint32_t listLeft_ = 0;
};

}  // namespace xfile
