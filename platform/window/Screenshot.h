#pragma once

// Pictures of the back buffer: read from an OpenGL device and written as PNG files.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Device.h"

namespace wnd {

// The back buffer as top-down RGBA rows; kNotAvailable when the device draws nothing (the
// recording device).
gfx::Result ReadBackBuffer(gfx::Device& device, std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height);

// Writes the back buffer to `path` as a PNG. False, with the reason in *error, on failure.
bool SaveBackBufferPng(gfx::Device& device, const std::string& path, std::string* error);

// Writes top-down RGBA rows as a PNG file.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace wnd
