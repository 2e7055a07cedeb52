#pragma once

// What the text and the binary lexer share: the bytes after the header, the read position, the
// current token, and whether separator tokens are handed out.

#include <cstddef>
#include <string_view>

#include "platform/xfile/Token.h"

namespace xfile {

class LexerCursor {
public:
    // Separators (',' and ';' in text) matter only inside template declarations; elsewhere they
    // are skipped. The change applies from the next token on.
    void SetSeparatorsVisible(bool visible) { separators_ = visible; }

    const Token& Peek() const { return current_; }
    std::size_t Remaining() const { return data_.size() - pos_; }

protected:
    // Offsets are reported from `baseOffset`, where `data` starts in the file.
    LexerCursor(std::string_view data, std::size_t baseOffset) : data_(data), base_(baseOffset) {}

    std::string_view data_;
    std::size_t pos_ = 0;
    std::size_t base_ = 0;
    bool separators_ = false;
    Token current_;
};

}  // namespace xfile
