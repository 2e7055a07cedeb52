#pragma once

// Conversion between 32-bit ARGB colours and the texel formats textures are stored in. Encoding
// quantises each channel to the bits the format keeps (rounded to nearest); decoding widens them
// back to 8 bits. Formats without alpha decode as opaque.

#include <cstdint>

#include "platform/graphics/Types.h"

namespace gfx {

// Writes FormatBytesPerTexel(format) bytes; does nothing for an unsupported format.
void EncodeTexel(Format format, Color argb, uint8_t* dst);
// 0 for an unsupported format.
Color DecodeTexel(Format format, const uint8_t* src);

}  // namespace gfx
