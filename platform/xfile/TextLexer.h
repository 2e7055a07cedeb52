#pragma once

// Tokens of the .x text format: names, numbers (left unparsed until the template says what they
// are), quoted strings, <GUID>s and punctuation. Comments start with // or # and run to the end
// of the line.

#include <cstddef>
#include <string_view>

#include "platform/xfile/LexerCursor.h"

namespace xfile {

class TextLexer : public LexerCursor {
public:
    static constexpr bool kEscapedStrings = true;

    // `data` starts after the 16-byte header; offsets are reported from `baseOffset`.
    TextLexer(std::string_view data, std::size_t baseOffset);

    void Advance() { Scan(); }

    // Parses a run of up to `max` number tokens of a FLOAT, DOUBLE, DWORD or SDWORD member into
    // `out`; returns how many (0 when the current token is not such a number, which the caller
    // then reports).
    uint64_t TakeList(Primitive type, uint8_t* out, uint64_t max);

private:
    void Scan();
    std::size_t SkipBlank(std::size_t p) const;
    template <class T>
    bool QuickNumber(T* value);
    template <class T, class Parse, class Store>
    uint64_t TakeRun(uint64_t max, Parse parse, Store store);
};

// Number text of the text format. False when the text is not a number of that kind.
bool ParseIntegerText(std::string_view text, int64_t* value);
bool ParseRealText(std::string_view text, double* value);
bool ParseFloatText(std::string_view text, float* value);

}  // namespace xfile
