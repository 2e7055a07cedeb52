#pragma once

// Textures from image files (BMP, PNG, TGA, ...), converted to the requested texel format with
// the quantisation that format implies, with an optional colour key and a mip chain.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/graphics/Device.h"

namespace gfx {

constexpr uint32_t kDefaultSize = 0xFFFFFFFF;  // take the size from the file
constexpr uint32_t kFilterNone = 1;
constexpr uint32_t kFilterPoint = 2;
constexpr uint32_t kFilterLinear = 3;
constexpr uint32_t kFilterBox = 5;

struct TextureLoadOptions {
    uint32_t width = kDefaultSize;
    uint32_t height = kDefaultSize;
    uint32_t mipLevels = 0;  // 0: a full chain down to 1 x 1
    uint32_t usage = 0;
    Format format = Format::Unknown;  // Unknown: A8R8G8B8 (or X8R8G8B8 without alpha)
    Pool pool = Pool::Managed;
    uint32_t filter = kFilterBox;
    uint32_t mipFilter = kFilterBox;
    // 0: none. Otherwise texels equal to this ARGB value (after reading) become transparent black.
    Color colorKey = 0;
};

// What an image file's header announces.
struct ImageHeader {
    uint32_t width = 0, height = 0;
    int channels = 0;  // 1 grey, 2 grey + alpha, 3 colour, 4 colour + alpha
};

constexpr uint32_t kMaxImageSide = 8192;

// Reads only the header of an image file held in `file`: false when the loader refuses the file
// without decoding it (an unknown format, a side of 0 or above kMaxImageSide, or more pixels
// than the bytes can hold: uncompressed BMP and TGA data must hold every row the header
// announces, run-length data at least one packet per run, other formats their best ratio).
bool ReadImageHeader(std::span<const unsigned char> file, ImageHeader* header);

// Reads and decodes the image file at `path` on the calling thread and keeps the picture for the
// next CreateTextureFromFile[Ex] of that file (by absolute path, size and modification time),
// which then converts and uploads it as if it had read the file itself; a load that finds the
// decode still running waits for it. Meant for worker threads that decode ahead of the loads.
// A file that does not decode is not kept: its load reads it again and fails as before.
void DecodeImageAhead(const std::string& path);
// Forgets the pictures decoded ahead that no load has taken.
void DropImagesDecodedAhead();

// The defaults of the plain loader: size from the file, full mip chain, no colour key.
Result CreateTextureFromFile(Device* device, const std::string& path, std::shared_ptr<Texture>* texture);
Result CreateTextureFromFileEx(Device* device, const std::string& path, const TextureLoadOptions& options,
                               std::shared_ptr<Texture>* texture);

}  // namespace gfx
