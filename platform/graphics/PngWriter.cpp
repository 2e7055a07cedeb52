/*
 * Checks that the pixel array fits the given size, then hands it to stb_image_write.
 */
#include "platform/graphics/PngWriter.h"

#include <stb_image_write.h>

namespace gfx {

bool WritePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
              std::string* error) {
    // The cast makes the product a size_t before multiplying, not a 32-bit one.
    if (width == 0 || height == 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        if (error) *error = "the picture's size does not match its pixels";
        return false;
    }
    // The last argument is the row stride: rows are packed without padding.
    if (!stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                        static_cast<int>(width * 4))) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace gfx
