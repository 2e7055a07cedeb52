/*
 * Reads a whole shader source file into memory and has the device create the vertex shader from
 * it.
 */
#include "scene/VertexShaderSource.h"

#include <fstream>
#include <iterator>
#include <string>

#include "text/DataFile.h"

gfx::Result AssembleVertexShader(gfx::Device* device, const char* fileName, const uint32_t* declaration,
                                 uint32_t* shader) {
    if (device == nullptr || fileName == nullptr || declaration == nullptr || shader == nullptr)
        return gfx::kInvalidArg;
    char path[kPathBufferSize];
    FindDataFile(path, fileName);
    // Binary mode keeps the bytes as stored; an empty file gives an empty source, which still goes
    // to the device.
    std::ifstream in(path, std::ios::binary);
    if (!in) return gfx::kFail;
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return gfx::kFail;
    return device->CreateVertexShader(declaration, source, shader, 0);
}
