#pragma once

// The old API's enumerations as OpenGL values: plain lookups by the raw numbers of Types.h,
// with the value a device falls back on for a number outside the table.

#include <epoxy/gl.h>

#include <cstdint>

#include "platform/graphics/Types.h"

namespace gfx {

struct Rgb {
    float r, g, b;
};
// The colour channels of a packed ARGB colour, 0..1.
Rgb ColorToRgb(Color c);
float ColorAlpha(Color c);

GLenum GlCompareFunc(uint32_t compare);  // Compare; GL_ALWAYS otherwise
GLenum GlBlendFactor(uint32_t blend);    // Blend up to SRCALPHASAT; GL_ONE otherwise
GLenum GlBlendEquation(uint32_t op);     // BlendOperation; GL_FUNC_ADD otherwise
GLint GlAddressMode(uint32_t address);   // TextureAddress; GL_REPEAT otherwise
GLint GlMagFilter(uint32_t filter);      // TextureFilter
GLint GlMinFilter(uint32_t filter, uint32_t mipFilter);
GLenum GlPolygonMode(uint32_t fill);  // FillModeValue; GL_FILL otherwise

// How a vertex attribute of a declaration type is read.
struct GlAttribFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};
GlAttribFormat GlDeclTypeFormat(DeclType type);

}  // namespace gfx
