/*
 * Converts raw enumeration numbers to GL constants and packed colours to floats, with no state and
 * no GL calls. Table-based conversions go through Lookup, which supplies the fallback for numbers
 * past the table's end; the filter functions compare against named values instead. The order of a
 * table's entries is its meaning, and the static_asserts check selected entries against the
 * enumerators at compile time.
 */
#include "platform/graphics/GlTranslate.h"

#include <array>

namespace gfx {

namespace {

// The value is unsigned, so one upper-bound check is enough: a negative number converted to it
// becomes huge and takes the fallback.
template <typename T, size_t N>
T Lookup(const std::array<T, N>& table, uint32_t value, T otherwise) {
    return value < N ? table[value] : otherwise;
}

// Indexed by the old API's numbers; entry 0 is no value of the old API and takes the fallback.
constexpr std::array<GLenum, 9> kCompareFuncs = {
    GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS,
};
static_assert(kCompareFuncs[CmpLessEqual] == GL_LEQUAL && kCompareFuncs[CmpAlways] == GL_ALWAYS);

constexpr std::array<GLenum, 12> kBlendFactors = {
    GL_ONE,
    GL_ZERO,
    GL_ONE,
    GL_SRC_COLOR,
    GL_ONE_MINUS_SRC_COLOR,
    GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA,
    GL_DST_COLOR,
    GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA_SATURATE,
};
static_assert(kBlendFactors[BlendInvSrcAlpha] == GL_ONE_MINUS_SRC_ALPHA &&
              kBlendFactors[BlendSrcAlphaSat] == GL_SRC_ALPHA_SATURATE);

constexpr std::array<GLenum, 6> kBlendEquations = {
    GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
};
static_assert(kBlendEquations[BlendOpMax] == GL_MAX);

// Mirror-once has no GL mode of its own: it clamps.
constexpr std::array<GLint, 6> kAddressModes = {
    GL_REPEAT, GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_CLAMP_TO_EDGE,
};
static_assert(kAddressModes[TaddressMirrorOnce] == GL_CLAMP_TO_EDGE);

constexpr std::array<GLenum, 4> kPolygonModes = {GL_FILL, GL_POINT, GL_LINE, GL_FILL};
static_assert(kPolygonModes[FillWireframe] == GL_LINE);

// GL_BGRA in place of a component count makes GL swap red and blue on reading, and GL accepts it
// only for normalised attributes. Unnormalised bytes reach a float attribute as 0..255.
constexpr std::array<GlAttribFormat, 8> kDeclTypeFormats = {{
    {1, GL_FLOAT, GL_FALSE},
    {2, GL_FLOAT, GL_FALSE},
    {3, GL_FLOAT, GL_FALSE},
    {4, GL_FLOAT, GL_FALSE},
    {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE},  // ARGB words are B, G, R, A bytes
    {4, GL_UNSIGNED_BYTE, GL_FALSE},
    {2, GL_SHORT, GL_FALSE},
    {4, GL_SHORT, GL_FALSE},
}};
static_assert(kDeclTypeFormats[DeclShort4].size == 4 && kDeclTypeFormats[DeclColor].size == GL_BGRA);

}  // namespace

// 0xFF8000 gives r = 1, g = 128/255 (about 0.502) and b = 0.
Rgb ColorToRgb(Color c) {
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f};
}

float ColorAlpha(Color c) { return static_cast<float>(c >> 24) / 255.0f; }

// The casts are needed because T must be deduced the same from the table and the fallback, and the
// GL names are plain integer literals.
GLenum GlCompareFunc(uint32_t compare) { return Lookup(kCompareFuncs, compare, static_cast<GLenum>(GL_ALWAYS)); }
GLenum GlBlendFactor(uint32_t blend) { return Lookup(kBlendFactors, blend, static_cast<GLenum>(GL_ONE)); }
GLenum GlBlendEquation(uint32_t op) { return Lookup(kBlendEquations, op, static_cast<GLenum>(GL_FUNC_ADD)); }
GLint GlAddressMode(uint32_t address) { return Lookup(kAddressModes, address, static_cast<GLint>(GL_REPEAT)); }
GLenum GlPolygonMode(uint32_t fill) { return Lookup(kPolygonModes, fill, static_cast<GLenum>(GL_FILL)); }

// Anything from linear up (anisotropic, the cubic filters) filters linearly.
GLint GlMagFilter(uint32_t filter) { return filter >= TexFilterLinear ? GL_LINEAR : GL_NEAREST; }

// In the GL names the first part filters within a level, the second between levels. Without a mip
// filter the plain modes are required, as a mipmapped mode makes a texture lacking its full chain
// incomplete.
GLint GlMinFilter(uint32_t filter, uint32_t mipFilter) {
    const bool linear = filter >= TexFilterLinear;
    if (mipFilter == TexFilterNone) return linear ? GL_LINEAR : GL_NEAREST;
    if (mipFilter == TexFilterPoint) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

GlAttribFormat GlDeclTypeFormat(DeclType type) { return Lookup(kDeclTypeFormats, type, kDeclTypeFormats[0]); }

}  // namespace gfx
