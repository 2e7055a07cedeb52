#pragma once

// Writes RGBA pictures (top-down rows, 4 bytes a pixel) as PNG files.

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

// False, with the reason in *error, when the size does not match or the file cannot be written.
bool WritePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
              std::string* error);

}  // namespace gfx
