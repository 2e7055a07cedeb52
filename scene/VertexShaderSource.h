#pragma once

#include <cstdint>

#include "platform/graphics/Device.h"

// Reads the shader source file (found with FindDataFile) and creates the vertex shader from the
// declaration and that source. Returns kFail when the file cannot be read, otherwise the
// device's result.
gfx::Result AssembleVertexShader(gfx::Device* device, const char* fileName, const uint32_t* declaration,
                                 uint32_t* shader);
