#include "platform/graphics/TextureLoader.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/MemoryResources.h"
#include "platform/graphics/PixelFormat.h"

namespace gfx {

namespace {

constexpr uint32_t kFilterMask = 0xFF;  // the filter kind; the higher bits are modifiers (dither, ...)
constexpr uint32_t kMaxImageSide = 8192;

// An image as 32-bit ARGB values, row by row.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<Color> texels;
};

bool ReadImage(const std::string& path, Image* image, bool* hasAlpha) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!rgba) return false;
    if (w <= 0 || h <= 0 || static_cast<uint32_t>(w) > kMaxImageSide || static_cast<uint32_t>(h) > kMaxImageSide) {
        stbi_image_free(rgba);
        return false;
    }
    image->width = static_cast<uint32_t>(w);
    image->height = static_cast<uint32_t>(h);
    image->texels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < image->texels.size(); ++i) {
        const stbi_uc* p = rgba + 4 * i;
        image->texels[i] = MakeArgb(p[3], p[0], p[1], p[2]);
    }
    stbi_image_free(rgba);
    *hasAlpha = channels == 2 || channels == 4;
    return true;
}

std::vector<uint8_t> ToRgba(const Image& image) {
    std::vector<uint8_t> bytes(image.texels.size() * 4);
    for (size_t i = 0; i < image.texels.size(); ++i) {
        const Color c = image.texels[i];
        bytes[4 * i + 0] = static_cast<uint8_t>(c >> 16);
        bytes[4 * i + 1] = static_cast<uint8_t>(c >> 8);
        bytes[4 * i + 2] = static_cast<uint8_t>(c);
        bytes[4 * i + 3] = static_cast<uint8_t>(c >> 24);
    }
    return bytes;
}

Image FromRgba(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height) {
    Image image{width, height, std::vector<Color>(static_cast<size_t>(width) * height)};
    for (size_t i = 0; i < image.texels.size(); ++i) {
        const uint8_t* p = &bytes[4 * i];
        image.texels[i] = MakeArgb(p[3], p[0], p[1], p[2]);
    }
    return image;
}

// Brings the image to the texture's size with the given filter. No filtering keeps the image at
// its size in the top-left corner, cut or padded with transparent black.
Image Resize(const Image& src, uint32_t width, uint32_t height, uint32_t filter) {
    if (src.width == width && src.height == height) return src;
    Image dst{width, height, std::vector<Color>(static_cast<size_t>(width) * height, 0)};
    switch (filter & kFilterMask) {
    case kFilterNone:
        for (uint32_t y = 0; y < std::min(height, src.height); ++y) {
            std::copy_n(&src.texels[static_cast<size_t>(y) * src.width], std::min(width, src.width),
                        &dst.texels[static_cast<size_t>(y) * width]);
        }
        return dst;
    case kFilterPoint:
        for (uint32_t y = 0; y < height; ++y) {
            const uint32_t sy = static_cast<uint32_t>(static_cast<uint64_t>(y) * src.height / height);
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t sx = static_cast<uint32_t>(static_cast<uint64_t>(x) * src.width / width);
                dst.texels[static_cast<size_t>(y) * width + x] = src.texels[static_cast<size_t>(sy) * src.width + sx];
            }
        }
        return dst;
    default: {
        const std::vector<uint8_t> in = ToRgba(src);
        std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
        if (!stbir_resize_uint8(in.data(), static_cast<int>(src.width), static_cast<int>(src.height), 0, out.data(),
                                static_cast<int>(width), static_cast<int>(height), 0, 4)) {
            return Resize(src, width, height, kFilterPoint);
        }
        return FromRgba(out, width, height);
    }
    }
}

// The next smaller level: a 2 x 2 box average, or the top-left texel of each block without a filter.
Image HalfSize(const Image& src, uint32_t mipFilter) {
    const uint32_t w = std::max(src.width / 2, 1u), h = std::max(src.height / 2, 1u);
    Image dst{w, h, std::vector<Color>(static_cast<size_t>(w) * h)};
    const bool average = (mipFilter & kFilterMask) != kFilterNone && (mipFilter & kFilterMask) != kFilterPoint;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
            const uint32_t y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
            if (!average) {
                dst.texels[static_cast<size_t>(y) * w + x] = src.texels[static_cast<size_t>(y0) * src.width + x0];
                continue;
            }
            const Color c[4] = {src.texels[static_cast<size_t>(y0) * src.width + x0],
                                src.texels[static_cast<size_t>(y0) * src.width + x1],
                                src.texels[static_cast<size_t>(y1) * src.width + x0],
                                src.texels[static_cast<size_t>(y1) * src.width + x1]};
            Color out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                for (Color t : c) sum += (t >> shift) & 0xFF;
                out |= ((sum + 2) / 4) << shift;
            }
            dst.texels[static_cast<size_t>(y) * w + x] = out;
        }
    }
    return dst;
}

uint32_t FullChainLength(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        ++levels;
    }
    return levels;
}

Result WriteLevel(Texture* texture, uint32_t level, Format format, const Image& image) {
    LockedRect rect;
    const Result r = texture->LockRect(level, &rect, 0);
    if (Failed(r)) return r;
    const uint32_t bpp = FormatBytesPerTexel(format);
    auto* rows = static_cast<uint8_t*>(rect.bits);
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = rows + static_cast<size_t>(y) * rect.pitch;
        for (uint32_t x = 0; x < image.width; ++x) {
            EncodeTexel(format, image.texels[static_cast<size_t>(y) * image.width + x], row + x * bpp);
        }
    }
    return texture->UnlockRect(level);
}

}  // namespace

Result CreateTextureFromFile(Device* device, const std::string& path, std::shared_ptr<Texture>* texture) {
    return CreateTextureFromFileEx(device, path, TextureLoadOptions{}, texture);
}

Result CreateTextureFromFileEx(Device* device, const std::string& path, const TextureLoadOptions& options,
                               std::shared_ptr<Texture>* texture) {
    if (!device || !texture) return kInvalidCall;
    Image image;
    bool hasAlpha = false;
    if (!ReadImage(path, &image, &hasAlpha)) return kInvalidCall;

    if (options.colorKey != 0) {
        for (Color& c : image.texels) {
            if (c == options.colorKey) c = 0;
        }
    }
    Format format = options.format;
    if (format == Format::Unknown) {
        format = (hasAlpha || options.colorKey != 0) ? Format::A8R8G8B8 : Format::X8R8G8B8;
    }
    if (FormatBytesPerTexel(format) == 0) return kInvalidCall;

    const auto fromFile = [](uint32_t v) { return v == kDefaultSize || v == 0; };
    const uint32_t width = fromFile(options.width) ? image.width : options.width;
    const uint32_t height = fromFile(options.height) ? image.height : options.height;
    const uint32_t chain = FullChainLength(width, height);
    const uint32_t levels = (options.mipLevels == 0 || options.mipLevels == kDefaultSize)
                                ? chain
                                : std::min(options.mipLevels, chain);

    std::shared_ptr<Texture> created;
    Result r = device->CreateTexture(width, height, levels, options.usage, format, options.pool, &created);
    if (Failed(r)) return r;

    Image level = Resize(image, width, height, options.filter);
    for (uint32_t i = 0; i < levels; ++i) {
        if (i > 0) level = HalfSize(level, options.mipFilter);
        r = WriteLevel(created.get(), i, format, level);
        if (Failed(r)) return r;
    }
    *texture = std::move(created);
    return kOk;
}

}  // namespace gfx
