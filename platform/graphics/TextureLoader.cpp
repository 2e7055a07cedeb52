#include "platform/graphics/TextureLoader.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/MemoryResources.h"
#include "platform/graphics/PixelFormat.h"

namespace gfx {

namespace {

constexpr uint32_t kFilterMask = 0xFF;  // the filter kind; the higher bits are modifiers (dither, ...)
// The largest file worth reading: an uncompressed 32-bit image of the largest size, and more.
constexpr uint64_t kMaxFileBytes = uint64_t{kMaxImageSide} * kMaxImageSide * 4 + (1u << 20);
// Pixels a byte of compressed data can stand for at best: deflate's 1032:1 at 8 pixels a byte
// (1-bit PNG); the other formats the decoder reads stay below it.
constexpr uint64_t kMaxPixelsPerByte = 1032 * 8;

// An image as 32-bit ARGB values, row by row.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<Color> texels;
};

uint32_t Little(std::span<const unsigned char> b, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | b[at + static_cast<size_t>(i)];
    return value;
}

bool StartsWith(std::span<const unsigned char> b, std::string_view magic) {
    return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
}

// The decoder reads these by their first bytes; what it takes without a signature is TGA.
bool HasKnownSignature(std::span<const unsigned char> b) {
    for (std::string_view magic : {std::string_view("\x89PNG"), std::string_view("\xFF\xD8"), std::string_view("GIF8"),
                                   std::string_view("8BPS"), std::string_view("#?"), std::string_view("P5"),
                                   std::string_view("P6"), std::string_view("\x53\x80\xF6\x34")}) {
        if (StartsWith(b, magic)) return true;
    }
    return false;
}

// Whether a BMP holds the pixel rows its header announces.
bool BmpHoldsItsRows(std::span<const unsigned char> b, uint64_t pixels, uint32_t width, uint32_t height) {
    if (b.size() < 26) return false;
    const uint64_t dataOffset = Little(b, 10, 4);
    const uint32_t infoSize = Little(b, 14, 4);
    uint32_t bits = 0, compression = 0;
    if (infoSize == 12) {  // the old OS/2 header
        bits = Little(b, 24, 2);
    } else {
        if (b.size() < 34) return false;
        bits = Little(b, 28, 2);
        compression = Little(b, 30, 4);
    }
    if (dataOffset > b.size()) return false;
    const uint64_t data = b.size() - dataOffset;
    if (compression == 1 || compression == 2) {  // RLE8, RLE4: at most 255 pixels in a two-byte run
        return pixels <= data / 2 * 255;
    }
    const uint64_t rowBytes = (uint64_t{width} * bits + 31) / 32 * 4;
    return bits != 0 && rowBytes * height <= data;
}

// Whether a TGA holds the pixels its header announces.
bool TgaHoldsItsPixels(std::span<const unsigned char> b, uint64_t pixels) {
    if (b.size() < 18) return false;
    const uint32_t type = b[2];
    const uint64_t mapBytes = uint64_t{Little(b, 5, 2)} * ((b[7] + 7u) / 8);
    const uint64_t pixelBytes = (b[16] + 7u) / 8;
    const uint64_t start = 18 + uint64_t{b[0]} + (b[1] != 0 ? mapBytes : 0);
    if (start > b.size() || pixelBytes == 0) return false;
    const uint64_t data = b.size() - start;
    if (type >= 9) return pixels <= data / (1 + pixelBytes) * 128;  // a run packet covers 128 pixels
    return pixels * pixelBytes <= data;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>* bytes) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff size = file.tellg();
    if (size <= 0 || static_cast<uint64_t>(size) > kMaxFileBytes) return false;
    bytes->resize(static_cast<size_t>(size));
    file.seekg(0);
    return static_cast<bool>(file.read(reinterpret_cast<char*>(bytes->data()), size));
}

// The common BMP, 24 bits a pixel, uncompressed, with the 40-byte header and the rows right
// after it, read straight into ARGB texels: what the decoder gives for such a file (opaque
// texels, rows bottom-up, no alpha), without its byte-by-byte reads and the second pass from
// RGBA. False for any other file, which the decoder then takes. The header has been checked
// against the file (a positive height, every row there).
bool ReadPlainBmp(std::span<const unsigned char> b, const ImageHeader& header, Image* image) {
    if (b.size() < 54 || !StartsWith(b, "BM") || Little(b, 10, 4) != 54 || Little(b, 14, 4) != 40 ||
        Little(b, 26, 2) != 1 || Little(b, 28, 2) != 24 || Little(b, 30, 4) != 0) {
        return false;
    }
    const uint32_t width = header.width, height = header.height;
    const size_t rowBytes = (size_t{width} * 3 + 3) / 4 * 4;
    if (54 + rowBytes * height > b.size()) return false;
    image->width = width;
    image->height = height;
    image->texels.resize(size_t{width} * height);
    for (uint32_t row = 0; row < height; ++row) {
        const unsigned char* in = b.data() + 54 + rowBytes * row;
        Color* out = &image->texels[size_t{height - 1 - row} * width];
        for (uint32_t x = 0; x < width; ++x, in += 3) out[x] = MakeArgb(0xFF, in[2], in[1], in[0]);
    }
    return true;
}

bool ReadImage(const std::string& path, Image* image, bool* hasAlpha) {
    std::vector<unsigned char> file;
    ImageHeader header;
    // Nothing is decoded (nor allocated for the pixels) before the header has been checked
    // against the file.
    if (!ReadFile(path, &file) || !ReadImageHeader(file, &header)) return false;
    if (ReadPlainBmp(file, header, image)) {
        *hasAlpha = false;
        return true;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 4);
    if (!rgba) return false;
    if (static_cast<uint32_t>(w) != header.width || static_cast<uint32_t>(h) != header.height) {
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

// What identifies a file's contents here: where it is, its size and modification time.
struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

bool StampOf(const std::string& path, FileStamp* stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    *stamp = FileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                       static_cast<int64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
                       static_cast<int64_t>(info.st_mtim.tv_nsec)};
    return true;
}

std::string CacheKey(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// Pictures decoded ahead of their loads, each taken once. A file a load asked for before any
// decode began stays claimed, so that a later decode ahead does not read it again.
class DecodedAhead {
public:
    static DecodedAhead& Process() {
        static DecodedAhead cache;
        return cache;
    }

    void Decode(const std::string& path) {
        const std::string key = CacheKey(path);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!entries_.try_emplace(key).second) return;
        }
        Entry done;
        done.state = State::Ready;
        done.ok = StampOf(key, &done.stamp) && ReadImage(path, &done.image, &done.hasAlpha);
        std::lock_guard<std::mutex> lock(mutex_);
        entries_[key] = std::move(done);
        decoded_.notify_all();
    }

    // The picture of `path` when one was decoded from the file as it is now.
    bool Take(const std::string& path, Image* image, bool* hasAlpha) {
        const std::string key = CacheKey(path);
        std::unique_lock<std::mutex> lock(mutex_);
        // An iterator of its own, not a structured binding: the wait's predicate assigns it.
        const auto claim = entries_.try_emplace(key);
        auto it = claim.first;
        if (claim.second) {
            it->second.state = State::Claimed;
            return false;
        }
        decoded_.wait(lock, [&] {
            it = entries_.find(key);
            return it == entries_.end() || it->second.state != State::Decoding;
        });
        if (it == entries_.end()) return false;
        Entry& entry = it->second;
        const bool ready = entry.state == State::Ready && entry.ok;
        Entry taken = std::move(entry);
        entry = Entry{};
        entry.state = State::Claimed;
        lock.unlock();
        FileStamp now;
        if (!ready || !StampOf(key, &now) || !(now == taken.stamp)) return false;
        *image = std::move(taken.image);
        *hasAlpha = taken.hasAlpha;
        return true;
    }

    void Drop() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(entries_, [](const auto& e) { return e.second.state != State::Decoding; });
    }

private:
    enum class State { Decoding, Ready, Claimed };
    struct Entry {
        State state = State::Decoding;
        bool ok = false;
        bool hasAlpha = false;
        FileStamp stamp;
        Image image;
    };
    std::mutex mutex_;
    std::condition_variable decoded_;
    std::unordered_map<std::string, Entry> entries_;
};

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
                    dst.texels[static_cast<size_t>(y) * width + x] =
                        src.texels[static_cast<size_t>(sy) * src.width + sx];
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
            // Each channel's (sum + 2) / 4, two channels at a time in 16-bit lanes (a sum of four
            // is at most 1,020).
            constexpr uint32_t kLanes = 0x00FF00FF;
            uint32_t even = 0x00020002, odd = 0x00020002;
            for (Color t : c) {
                even += t & kLanes;
                odd += (t >> 8) & kLanes;
            }
            dst.texels[static_cast<size_t>(y) * w + x] = ((even >> 2) & kLanes) | (((odd >> 2) & kLanes) << 8);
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

// Every texel format here packs its channels into separate bit fields, so a texel's encoding
// is the OR of its channels' encodings: four 256-entry tables, filled by the per-texel encoder
// itself, convert a whole image in one pass with the encoder's exact quantisation.
class TexelEncoder {
public:
    explicit TexelEncoder(Format format) : bytes_(FormatBytesPerTexel(format)) {
        for (uint32_t v = 0; v < 256; ++v) {
            alpha_[v] = Encode(format, MakeArgb(v, 0, 0, 0));
            red_[v] = Encode(format, MakeArgb(0, v, 0, 0));
            green_[v] = Encode(format, MakeArgb(0, 0, v, 0));
            blue_[v] = Encode(format, MakeArgb(0, 0, 0, v));
        }
    }

    void Row(const Color* texels, uint32_t count, uint8_t* out) const {
        switch (bytes_) {
            case 1: return Row<1>(texels, count, out);
            case 2: return Row<2>(texels, count, out);
            case 3: return Row<3>(texels, count, out);
            default: return Row<4>(texels, count, out);
        }
    }

private:
    template <uint32_t kBytes>
    void Row(const Color* texels, uint32_t count, uint8_t* out) const {
        for (uint32_t x = 0; x < count; ++x, out += kBytes) {
            const Color c = texels[x];
            const uint32_t v = alpha_[c >> 24] | red_[(c >> 16) & 0xFF] | green_[(c >> 8) & 0xFF] | blue_[c & 0xFF];
            std::memcpy(out, &v, kBytes);
        }
    }

    static_assert(std::endian::native == std::endian::little, "texels are stored as little-endian values");
    static uint32_t Encode(Format format, Color c) {
        uint8_t bytes[4] = {};
        EncodeTexel(format, c, bytes);
        uint32_t v = 0;
        std::memcpy(&v, bytes, 4);
        return v;
    }

    uint32_t bytes_;
    uint32_t alpha_[256], red_[256], green_[256], blue_[256];
};

Result WriteLevel(Texture* texture, uint32_t level, Format format, const Image& image) {
    LockedRect rect;
    const Result r = texture->LockRect(level, &rect, 0);
    if (Failed(r)) return r;
    auto* rows = static_cast<uint8_t*>(rect.bits);
    if (format == Format::A8R8G8B8) {
        // Stored as the ARGB values themselves.
        for (uint32_t y = 0; y < image.height; ++y) {
            std::memcpy(rows + static_cast<size_t>(y) * rect.pitch, &image.texels[static_cast<size_t>(y) * image.width],
                        static_cast<size_t>(image.width) * 4);
        }
    } else if (format == Format::X8R8G8B8) {
        // The ARGB values with the alpha bits set, as EncodeTexel stores them.
        for (uint32_t y = 0; y < image.height; ++y) {
            const Color* in = &image.texels[static_cast<size_t>(y) * image.width];
            uint8_t* out = rows + static_cast<size_t>(y) * rect.pitch;
            for (uint32_t x = 0; x < image.width; ++x) {
                const uint32_t v = in[x] | 0xFF000000u;
                std::memcpy(out + 4 * static_cast<size_t>(x), &v, 4);
            }
        }
    } else {
        const TexelEncoder encoder(format);
        for (uint32_t y = 0; y < image.height; ++y) {
            encoder.Row(&image.texels[static_cast<size_t>(y) * image.width], image.width,
                        rows + static_cast<size_t>(y) * rect.pitch);
        }
    }
    return texture->UnlockRect(level);
}

}  // namespace

bool ReadImageHeader(std::span<const unsigned char> file, ImageHeader* header) {
    int w = 0, h = 0, channels = 0;
    if (file.empty() || file.size() > kMaxFileBytes ||
        !stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels)) {
        return false;
    }
    if (w <= 0 || h <= 0 || static_cast<uint32_t>(w) > kMaxImageSide || static_cast<uint32_t>(h) > kMaxImageSide) {
        return false;
    }
    const uint32_t width = static_cast<uint32_t>(w), height = static_cast<uint32_t>(h);
    const uint64_t pixels = uint64_t{width} * height;
    bool holds = false;
    if (StartsWith(file, "BM")) {
        holds = BmpHoldsItsRows(file, pixels, width, height);
    } else if (!HasKnownSignature(file)) {
        holds = TgaHoldsItsPixels(file, pixels);
    } else {
        holds = pixels <= file.size() * kMaxPixelsPerByte;
    }
    if (!holds) return false;
    *header = ImageHeader{width, height, channels};
    return true;
}

void DecodeImageAhead(const std::string& path) { DecodedAhead::Process().Decode(path); }

void DropImagesDecodedAhead() { DecodedAhead::Process().Drop(); }

Result CreateTextureFromFile(Device* device, const std::string& path, std::shared_ptr<Texture>* texture) {
    return CreateTextureFromFileEx(device, path, TextureLoadOptions{}, texture);
}

Result CreateTextureFromFileEx(Device* device, const std::string& path, const TextureLoadOptions& options,
                               std::shared_ptr<Texture>* texture) {
    if (!device || !texture) return kInvalidCall;
    Image image;
    bool hasAlpha = false;
    if (!DecodedAhead::Process().Take(path, &image, &hasAlpha) && !ReadImage(path, &image, &hasAlpha)) {
        return kInvalidCall;
    }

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
    const uint32_t levels =
        (options.mipLevels == 0 || options.mipLevels == kDefaultSize) ? chain : std::min(options.mipLevels, chain);

    std::shared_ptr<Texture> created;
    Result r = device->CreateTexture(width, height, levels, options.usage, format, options.pool, &created);
    if (Failed(r)) return r;

    // An image already at the texture's size is the first level as it is.
    Image level = (image.width == width && image.height == height) ? std::move(image)
                                                                   : Resize(image, width, height, options.filter);
    for (uint32_t i = 0; i < levels; ++i) {
        if (i > 0) level = HalfSize(level, options.mipFilter);
        r = WriteLevel(created.get(), i, format, level);
        if (Failed(r)) return r;
    }
    *texture = std::move(created);
    return kOk;
}

}  // namespace gfx
