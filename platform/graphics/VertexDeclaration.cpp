/*
 * Turns a vertex shader declaration's token list into vertex elements and constant loads, and
 * answers which streams it reads and how far into each vertex. The parser walks the tokens once,
 * carrying a current stream and a byte offset that place each register. The two stream queries
 * then work only from the resulting elements.
 */
#include "platform/graphics/VertexDeclaration.h"

#include <algorithm>
#include <bit>

#include "platform/graphics/DeviceState.h"

namespace gfx {

namespace {

constexpr uint32_t kTokenFlag = 0x10000000u;  // tessellator stream, or skip instead of register

}  // namespace

uint32_t DeclTypeSize(uint32_t type) {
    switch (type) {
        case DeclFloat1: return 4;
        case DeclFloat2: return 8;
        case DeclFloat3: return 12;
        case DeclFloat4: return 16;
        case DeclColor:
        case DeclUByte4:
        case DeclShort2: return 4;
        case DeclShort4: return 8;
        default: return 0;
    }
}

uint32_t VertexDeclaration::StreamExtent(uint32_t stream) const {
    uint32_t extent = 0;
    for (const VertexElement& e : elements) {
        // The furthest end counts, not the sum, because reselecting a stream restarts at offset 0
        // and elements may overlap. A Float3 at 0 and a Color at 12 give 16.
        if (e.stream == stream) extent = std::max(extent, e.offset + DeclTypeSize(e.type));
    }
    return extent;
}

uint32_t VertexDeclaration::StreamMask() const {
    uint32_t mask = 0;
    for (const VertexElement& e : elements) mask |= 1u << e.stream;
    return mask;
}

Result ParseVertexDeclaration(const uint32_t* tokens, VertexDeclaration* out) {
    if (!tokens || !out) return kInvalidCall;
    VertexDeclaration d;
    uint32_t stream = 0, offset = 0;
    for (size_t i = 0; i < kMaxDeclarationTokens; ++i) {
        const uint32_t t = tokens[i];
        if (t == kVsdEnd) {
            // The result is built locally and handed over only here, so a refused declaration
            // leaves *out untouched.
            d.tokenCount = i + 1;
            *out = std::move(d);
            return kOk;
        }
        switch (t >> 29) {
            case VsdNop:
            case VsdTessellator: break;
            case VsdStreamSelect:
                if (t & kTokenFlag) break;  // tessellator stream: nothing to read
                stream = t & 0xF;
                offset = 0;
                break;
            case VsdStreamData:
                if (t & kTokenFlag) {
                    // A skip moves the offset without adding an element: a count of 3 advances 12
                    // bytes.
                    offset += 4 * ((t >> 16) & 0xF);
                } else {
                    const VertexElement e{stream, t & 0x1F, static_cast<DeclType>((t >> 16) & 0xF), offset};
                    const uint32_t size = DeclTypeSize(e.type);
                    // The masks admit types up to 15 and registers up to 31, so both need
                    // checking; size 0 marks an unknown type.
                    if (size == 0 || e.reg >= kMaxVertexInputs || e.stream >= kMaxStreams) return kInvalidCall;
                    d.elements.push_back(e);
                    offset += size;
                }
                break;
            case VsdConstants: {  // count registers at an address, four float words each
                const uint32_t count = (t >> 25) & 0xF, reg = t & 0x7F;
                // Checked before the float words are read: with count 15, the last accepted i is
                // 195, whose data ends at token 255.
                if (i + 4 * count >= kMaxDeclarationTokens) return kInvalidCall;
                // Testing reg first keeps the unsigned subtraction from wrapping.
                if (reg > kNumShaderConstants || count > kNumShaderConstants - reg) return kInvalidCall;
                if (count > 0) {
                    DeclarationConstants c{reg, std::vector<float>(4 * count)};
                    for (uint32_t k = 0; k < 4 * count; ++k) c.values[k] = std::bit_cast<float>(tokens[i + 1 + k]);
                    d.constants.push_back(std::move(c));
                }
                // Steps over the float words so they are not parsed as tokens.
                i += 4 * count;
                break;
            }
            case VsdExtension: i += (t >> 24) & 0x1F; break;
            default: return kInvalidCall;
        }
    }
    return kInvalidCall;
}

}  // namespace gfx
