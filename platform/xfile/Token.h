#pragma once

// The token both lexers (text and binary) hand to the object parser.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/xfile/Templates.h"

namespace xfile {

enum class TokenKind : uint8_t {
    End,
    Name,     // identifier; binary keyword tokens arrive as their keyword text
    String,   // quoted string (text) or string record (binary)
    Number,   // unparsed number text (text format)
    Integer,  // integer value (binary)
    Float,    // floating-point value (binary)
    Guid,
    OBrace,
    CBrace,
    OBracket,
    CBracket,
    Comma,
    Semicolon,
    Dot,
    Other,  // a token that has no place in the grammar the parser reads
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::size_t offset = 0;  // where the token starts in the (inflated) data
    std::string_view text;   // Name, String, Number
    uint32_t integer = 0;    // Integer
    double real = 0;         // Float
    xfile::Guid guid;        // Guid
};

// Short description of a token for error messages ("'}'", "name 'Frame'", "end of data").
const char* TokenKindName(TokenKind kind);

}  // namespace xfile
