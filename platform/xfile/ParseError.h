#pragma once

// Internal failure of the reader: where in the data it happened and what was expected. Thrown by
// the lexers and the parser, caught at the reader's entry points and turned into an Error.

#include <cstddef>
#include <string>
#include <utility>

namespace xfile {

struct ParseError {
    std::size_t offset = 0;
    std::string message;
};

[[noreturn]] inline void Fail(std::size_t offset, std::string message) { throw ParseError{offset, std::move(message)}; }

}  // namespace xfile
