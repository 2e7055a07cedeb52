#pragma once

// Vertex shader declarations: the token list that maps streams onto input registers. One parser
// for both devices, so that both accept and refuse the same declarations.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/Types.h"

namespace gfx {

// A declaration must end within this many tokens, its end token included.
constexpr size_t kMaxDeclarationTokens = 256;
// Input registers v0..v15.
constexpr uint32_t kMaxVertexInputs = 16;

// Bytes one register of a declaration type reads; 0 for a type that does not exist.
uint32_t DeclTypeSize(uint32_t type);

// One input register fed from a stream.
struct VertexElement {
    uint32_t stream = 0;
    uint32_t reg = 0;
    DeclType type = DeclFloat1;
    uint32_t offset = 0;  // bytes from the start of the stream's vertex
};

// Constant registers the declaration loads.
struct DeclarationConstants {
    uint32_t reg = 0;
    std::vector<float> values;  // four per register
};

struct VertexDeclaration {
    size_t tokenCount = 0;  // tokens up to and including the end token
    std::vector<VertexElement> elements;
    std::vector<DeclarationConstants> constants;

    // Bytes of one vertex the declaration reads from `stream`: 0 when it reads nothing there.
    uint32_t StreamExtent(uint32_t stream) const;
    // Bit s set when the declaration reads stream s.
    uint32_t StreamMask() const;
};

// kOk, or kInvalidCall for a declaration that does not end within the token limit, names a
// stream, register or type that does not exist, loads constants outside the register file or
// holds a token of an unknown kind.
Result ParseVertexDeclaration(const uint32_t* tokens, VertexDeclaration* out);

}  // namespace gfx
