/*
 * Copies the back buffer into memory and stores it as a PNG. SaveBackBufferPng chains the other
 * two functions: the read supplies pixels and size, and WritePng checks that they fit together
 * before encoding.
 */
#include "platform/window/Screenshot.h"

#include <stb_image_write.h>

#include "platform/graphics/GlDevice.h"

namespace wnd {

gfx::Result ReadBackBuffer(gfx::Device& device, std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height) {
    // The pointer form of the cast yields null for another kind of device instead of throwing.
    auto* gl = dynamic_cast<gfx::GlDevice*>(&device);
    if (gl == nullptr) return gfx::kNotAvailable;
    gfx::SurfaceDesc desc;
    gl->GetBackBufferDesc(&desc);
    *width = desc.width;
    *height = desc.height;
    return gl->ReadBackBuffer(rgba);
}

bool SaveBackBufferPng(gfx::Device& device, const std::string& path, std::string* error) {
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    if (gfx::Failed(ReadBackBuffer(device, &rgba, &w, &h))) {
        if (error) *error = "the device has no picture to read";
        return false;
    }
    if (!WritePng(path, rgba, static_cast<int>(w), static_cast<int>(h))) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    // Four bytes per pixel: 480 x 360 needs 691200 bytes. Multiplying as size_t avoids int
    // overflow.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace wnd
