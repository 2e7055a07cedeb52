/*
 * Checks texture loading from image files to texels in memory. A fixture makes a temporary
 * directory with a tiny BMP and a recording device; tests write further images, load them with
 * chosen options and compare the resulting texels as numbers. Other tests cover the header check
 * that comes before decoding, the conversion of single texels between formats, and pictures
 * decoded ahead of the load. The decoded pictures are kept outside the fixture, so the test that
 * uses them has to drop them itself.
 */
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/graphics/MemoryResources.h"
#include "platform/graphics/PixelFormat.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/graphics/TextureLoader.h"
#include "support/TempDir.h"

namespace gfx {
namespace {

namespace fs = std::filesystem;

// Appends the low 16 bits with the low byte first, the order that BMP and TGA headers use; higher
// bits are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 24-bit bottom-up BMP; `rgb` is given top row first, as 0xRRGGBB.
void WriteBmp(const fs::path& path, uint32_t w, uint32_t h, const std::vector<uint32_t>& rgb) {
    // BMP rows are padded to a multiple of four bytes: a width of 2 gives 6 bytes of colour and a
    // row of 8.
    const uint32_t rowBytes = (w * 3 + 3) & ~3u;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + rowBytes * h);
    Put32(b, 0);
    // The pixels start right after the 14-byte file header and the 40-byte info header.
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, w);
    // A positive height means that the bottom row is stored first, which is why the rows are
    // written in reverse below.
    Put32(b, h);
    Put16(b, 1);
    Put16(b, 24);
    // The six remaining info fields stay zero, among them the compression field, where zero means
    // uncompressed.
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    // The test and decrement in one step let an unsigned counter run from h - 1 down to 0 without
    // wrapping round.
    for (uint32_t row = h; row-- > 0;) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = rgb[row * w + x];
            // Each pixel is stored as blue, green, red, so the lowest byte of 0xRRGGBB goes first.
            b.push_back(c & 0xFF);
            b.push_back((c >> 8) & 0xFF);
            b.push_back((c >> 16) & 0xFF);
        }
        for (uint32_t pad = w * 3; pad < rowBytes; ++pad) b.push_back(0);
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // directory.
        ASSERT_TRUE(temp_.Made());
        // Top row: opaque black, white; bottom row: a dark blue-grey, red.
        WriteBmp(dir_ / "four.bmp", 2, 2, {0x000000, 0xFFFFFF, 0x123456, 0xFF0000});
    }

    // Returns the raw texels of one level, row by row from the top, each widened to 32 bits. The
    // cast relies on the recording device making memory textures. Rows are stepped by pitch and
    // not by width, and copying bpp bytes into a zeroed integer gives the stored value on a
    // little-endian machine.
    std::vector<uint32_t> Texels(Texture* texture, uint32_t level = 0) {
        auto* memory = static_cast<MemoryTexture*>(texture);
        const auto& l = memory->GetLevel(level);
        const uint32_t bpp = FormatBytesPerTexel(memory->GetFormat());
        std::vector<uint32_t> out;
        for (uint32_t y = 0; y < l.height; ++y) {
            for (uint32_t x = 0; x < l.width; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, l.bytes.data() + y * l.pitch + x * bpp, bpp);
                out.push_back(v);
            }
        }
        return out;
    }

    // Must stay declared before dir_, which is initialised from it; members are initialised in the
    // order of declaration.
    testsupport::TempDir temp_{"helixmere-textures"};
    fs::path dir_ = temp_.Path();
    RecordingDevice device_;
};

TEST_F(TextureLoaderTest, FormatsQuantiseAndColourKeyMakesBlackTransparent) {
    // A key of 0 switches keying off, while 0xFF000000 turns opaque black into an all-zero texel.
    // In A4R4G4B4, 0x123456 becomes the digits 1, 3, 5 behind a full alpha, which is 0xF135.
    // R5G6B5 has no alpha, so keyed black there is the same 0x0000 as ordinary black.
    const struct {
        const char* name;
        Format format;
        Color key;
        std::vector<uint32_t> texels;
    } cases[] = {
        // 3/3/2 bits: 0x12 -> 0, 0x34 -> 1, 0x56 -> 1.
        {"A8R3G3B2 keyed", Format::A8R3G3B2, 0xFF000000, {0x0000, 0xFFFF, 0xFF05, 0xFFE0}},
        {"A8R3G3B2 plain", Format::A8R3G3B2, 0, {0xFF00, 0xFFFF, 0xFF05, 0xFFE0}},
        {"A1R5G5B5 keyed", Format::A1R5G5B5, 0xFF000000, {0x0000, 0xFFFF, 0x8000 | (2 << 10) | (6 << 5) | 10, 0xFC00}},
        {"A4R4G4B4 keyed", Format::A4R4G4B4, 0xFF000000, {0x0000, 0xFFFF, 0xF135, 0xFF00}},
        {"R5G6B5 keyed", Format::R5G6B5, 0xFF000000, {0x0000, 0xFFFF, (2 << 11) | (13 << 5) | 10, 0xF800}},
        {"A8R8G8B8 keyed", Format::A8R8G8B8, 0xFF000000, {0x00000000, 0xFFFFFFFF, 0xFF123456, 0xFFFF0000}},
    };
    for (const auto& c : cases) {
        TextureLoadOptions options;
        options.mipLevels = 1;
        options.format = c.format;
        options.filter = kFilterNone;
        options.mipFilter = kFilterNone;
        options.colorKey = c.key;
        std::shared_ptr<Texture> texture;
        ASSERT_EQ(CreateTextureFromFileEx(&device_, (dir_ / "four.bmp").string(), options, &texture), kOk) << c.name;
        EXPECT_EQ(texture->GetLevelCount(), 1u) << c.name;
        EXPECT_EQ(Texels(texture.get()), c.texels) << c.name;
    }
}

TEST_F(TextureLoaderTest, PlainLoadIsOpaqueWithAFullMipChain) {
    std::shared_ptr<Texture> texture;
    ASSERT_EQ(CreateTextureFromFile(&device_, (dir_ / "four.bmp").string(), &texture), kOk);
    SurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    // The BMP has no alpha channel, so the loader chooses a format without one.
    EXPECT_EQ(desc.format, Format::X8R8G8B8);
    EXPECT_EQ(desc.width, 2u);
    ASSERT_EQ(texture->GetLevelCount(), 2u);
    // Box average of the four: r (0 + 255 + 0x12 + 255) / 4, and so on.
    const uint32_t r = (0 + 255 + 0x12 + 255 + 2) / 4, g = (0 + 255 + 0x34 + 0 + 2) / 4,
                   b = (0 + 255 + 0x56 + 0 + 2) / 4;
    EXPECT_EQ(Texels(texture.get(), 1), std::vector<uint32_t>{MakeArgb(0xFF, r, g, b)});
}

TEST_F(TextureLoaderTest, GivenSizeWithoutFilterPadsWithTransparentBlack) {
    TextureLoadOptions options;
    options.width = 4;
    options.height = 4;
    options.mipLevels = 1;
    options.format = Format::A8R8G8B8;
    options.filter = kFilterNone;
    std::shared_ptr<Texture> texture;
    ASSERT_EQ(CreateTextureFromFileEx(&device_, (dir_ / "four.bmp").string(), options, &texture), kOk);
    const auto t = Texels(texture.get());
    ASSERT_EQ(t.size(), 16u);
    // Index y * 4 + x: entry 1 is the white pixel at the top, entry 5 the red one in the second
    // row. Entries 2 and 15 lie outside the 2 x 2 picture and must be transparent black.
    EXPECT_EQ(t[1], 0xFFFFFFFFu);
    EXPECT_EQ(t[4 + 1], 0xFFFF0000u);
    EXPECT_EQ(t[2], 0u);
    EXPECT_EQ(t[15], 0u);

    // With a filter the picture is scaled to 4 x 4, so the last corner now shows the red
    // bottom-right pixel and no padding.
    options.filter = kFilterPoint;  // a stretched copy instead
    ASSERT_EQ(CreateTextureFromFileEx(&device_, (dir_ / "four.bmp").string(), options, &texture), kOk);
    EXPECT_EQ(Texels(texture.get())[15], 0xFFFF0000u);
}

TEST_F(TextureLoaderTest, PngAlphaIsKeptAndBadFilesFail) {
    const uint8_t rgba[8] = {255, 0, 0, 128, 0, 255, 0, 255};
    const auto png = (dir_ / "alpha.png").string();
    ASSERT_NE(stbi_write_png(png.c_str(), 2, 1, 4, rgba, 8), 0);
    std::shared_ptr<Texture> texture;
    ASSERT_EQ(CreateTextureFromFile(&device_, png, &texture), kOk);
    EXPECT_EQ(static_cast<MemoryTexture*>(texture.get())->GetFormat(), Format::A8R8G8B8);
    EXPECT_EQ(Texels(texture.get()), (std::vector<uint32_t>{0x80FF0000, 0xFF00FF00}));

    EXPECT_LT(CreateTextureFromFile(&device_, (dir_ / "missing.bmp").string(), &texture), 0);
    std::ofstream(dir_ / "junk.bmp") << "not an image";
    EXPECT_LT(CreateTextureFromFile(&device_, (dir_ / "junk.bmp").string(), &texture), 0);
    // Set last because the device refuses creations from here on. The loader has to pass on the
    // device's own code and not a general failure.
    device_.SetCreateResult(kOutOfVideoMemory);
    EXPECT_EQ(CreateTextureFromFile(&device_, (dir_ / "four.bmp").string(), &texture), kOutOfVideoMemory);
}

// A file that cannot be opened gives an empty vector and no error of its own.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// An uncompressed (type 2) or run-length (type 10) 24-bit TGA header.
std::vector<uint8_t> TgaHeader(uint8_t type, uint32_t w, uint32_t h) {
    // Twelve bytes with the image type third, then width, height, depth and descriptor, make the
    // 18-byte TGA header.
    std::vector<uint8_t> b = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, w);
    Put16(b, h);
    b.push_back(24);
    b.push_back(0x20);  // top row first
    return b;
}

// The header decides before anything is decoded, so a file that announces more than it holds
// costs no more than its own bytes.
TEST_F(TextureLoaderTest, HeadersThatTheFileCannotHoldAreRefusedBeforeDecoding) {
    const fs::path fixtures = fs::path(HELIXMERE_SOURCE_DIR) / "tests" / "fixtures" / "textures";
    WriteBmp(dir_ / "whole.bmp", 64, 64, std::vector<uint32_t>(64 * 64, 0x102030));
    std::vector<uint8_t> tga = TgaHeader(2, 2, 2);
    for (int i = 0; i < 4 * 3; ++i) tga.push_back(static_cast<uint8_t>(i * 20));
    std::vector<uint8_t> rle = TgaHeader(10, 2, 2);
    // The high bit of 0x83 marks a run and the low seven bits hold the length minus one, so 3 + 1
    // = 4 pixels share the colour that follows.
    rle.insert(rle.end(), {0x83, 1, 2, 3});  // one run of four pixels
    std::vector<uint8_t> rleHuge = TgaHeader(10, 8192, 8192);
    // Even as the longest runs, 600 bytes make 150 packets of 4 bytes and 128 pixels each, 19200
    // pixels in all, far fewer than 8192 * 8192.
    rleHuge.insert(rleHuge.end(), 600, 0xFF);
    std::vector<uint8_t> bmpWide = ReadBytes(dir_ / "whole.bmp");
    // The width is at byte 18, behind the 14-byte file header and the 4-byte info size, low byte
    // first: 0x2329 = 9001. The file still holds rows for 64 pixels only.
    bmpWide[18] = 0x29, bmpWide[19] = 0x23;  // 9001 pixels wide
    // A real PNG whose header is made to announce 8192 x 8192 (the decoder reads the size
    // before any checksum).
    const uint8_t rgba[4] = {1, 2, 3, 4};
    ASSERT_NE(stbi_write_png((dir_ / "p.png").string().c_str(), 1, 1, 4, rgba, 4), 0);
    std::vector<uint8_t> pngHuge = ReadBytes(dir_ / "p.png");
    // PNG stores sizes high byte first, with the width at bytes 16 to 19 and the height at 20 to
    // 23. Setting the third byte of each to 0x20 adds 0x2000 = 8192 to the stored size.
    pngHuge[18] = 0x20, pngHuge[22] = 0x20;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"18-byte TGA announcing 8192 x 8192", ReadBytes(fixtures / "announces-8192-square.tga"), false},
        {"BMP cut after half its rows", ReadBytes(fixtures / "half.bmp"), false},
        {"whole BMP", ReadBytes(dir_ / "whole.bmp"), true},
        {"BMP one byte short",
         [&] {
             auto b = ReadBytes(dir_ / "whole.bmp");
             b.pop_back();
             return b;
         }(),
         false},
        {"BMP 9001 pixels wide", bmpWide, false},
        {"whole TGA", tga, true},
        {"TGA one byte short", std::vector<uint8_t>(tga.begin(), tga.end() - 1), false},
        {"run-length TGA", rle, true},
        {"run-length TGA announcing 8192 x 8192", rleHuge, false},
        {"PNG announcing 8192 x 8192", pngHuge, false},
        {"not an image", {'n', 'o', 'p', 'e'}, false},
    };
    for (const Case& c : cases) {
        ImageHeader header;
        EXPECT_EQ(ReadImageHeader(c.bytes, &header), c.accepted) << c.name;
        // The same name with a neutral extension is reused for each case, so the type has to be
        // recognised from the content.
        const fs::path file = dir_ / "case.img";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        // Starts out empty in each round; a texture left over from an accepted case would spoil
        // the check for refused files.
        std::shared_ptr<Texture> texture;
        const Result r = CreateTextureFromFile(&device_, file.string(), &texture);
        EXPECT_EQ(r == kOk, c.accepted) << c.name;
        EXPECT_EQ(texture != nullptr, c.accepted) << c.name << ": a refused file leaves the texture empty";
    }
}

TEST(PixelFormat, DecodeWidensEveryFormatBackToTheStoredValue) {
    const Format formats[] = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R8G8B8,   Format::R5G6B5, Format::X1R5G5B5,
                              Format::A1R5G5B5, Format::A4R4G4B4, Format::X4R4G4B4, Format::R3G3B2, Format::A8R3G3B2};
    for (Format f : formats) {
        for (Color c : {0xFFFFFFFFu, 0xFF000000u, 0x00000000u, 0xFF808080u}) {
            uint8_t bytes[4] = {};
            // The buffer is zeroed and always 4 bytes long, so that bytes a narrow format does not
            // write compare equal in both encodings.
            EncodeTexel(f, c, bytes);
            const Color back = DecodeTexel(f, bytes);
            uint8_t again[4] = {};
            EncodeTexel(f, back, again);
            EXPECT_EQ(std::memcmp(bytes, again, 4), 0) << static_cast<int>(f) << " " << std::hex << c;
            // White and opaque black must survive exactly in each format listed, which needs the
            // widening to reach the full 0xFF. Grey may be rounded, and transparent black turns
            // opaque in formats without alpha.
            if (c == 0xFFFFFFFFu || c == 0xFF000000u) {
                EXPECT_EQ(back, c) << static_cast<int>(f);
            }
        }
    }
    uint8_t bytes[2];
    EncodeTexel(Format::A4R4G4B4, 0x80FF0000, bytes);
    // Four bits of alpha keep 8 out of 0x80, and widening repeats the digit to 0x88.
    EXPECT_EQ(DecodeTexel(Format::A4R4G4B4, bytes), 0x88FF0000u);
    EncodeTexel(Format::X1R5G5B5, 0x00000000, bytes);
    EXPECT_EQ(DecodeTexel(Format::X1R5G5B5, bytes), 0xFF000000u);
}

// 24-bit BMPs of every row padding come out as the decoder reads them.
TEST_F(TextureLoaderTest, BmpTexelsMatchTheDecoder) {
    // These widths leave 1, 2, 3, 0, 1 and 3 bytes of padding at the end of a row.
    for (uint32_t w : {1u, 2u, 3u, 4u, 5u, 7u}) {
        const uint32_t h = 3;
        std::vector<uint32_t> rgb;
        for (uint32_t i = 0; i < w * h; ++i) rgb.push_back((i * 0x3B5D1Fu) & 0xFFFFFF);
        const fs::path file = dir_ / ("w" + std::to_string(w) + ".bmp");
        WriteBmp(file, w, h, rgb);
        int dw = 0, dh = 0, channels = 0;
        stbi_uc* rgba = stbi_load(file.string().c_str(), &dw, &dh, &channels, 4);
        ASSERT_NE(rgba, nullptr);
        std::vector<uint32_t> expected;
        for (int i = 0; i < dw * dh; ++i) {
            // The decoder returns red, green, blue, alpha, while the texel value has alpha on top.
            expected.push_back(MakeArgb(rgba[4 * i + 3], rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]));
        }
        stbi_image_free(rgba);
        TextureLoadOptions options;
        options.mipLevels = 1;
        options.format = Format::A8R8G8B8;
        std::shared_ptr<Texture> texture;
        ASSERT_EQ(CreateTextureFromFileEx(&device_, file.string(), options, &texture), kOk) << w;
        EXPECT_EQ(Texels(texture.get()), expected) << w;
        // Ties the decoder's answer to what was written. The first pixel is black and the one at
        // the start of the bottom row is not, so a picture flipped upside down would fail here.
        EXPECT_EQ(expected[0], 0xFF000000u | rgb[0]) << w;
    }
}

// A picture decoded ahead is what the load would have read; a file changed since, or one that
// does not decode, is read again by the load with the same result as without the decode ahead.
TEST_F(TextureLoaderTest, DecodedAheadLoadsAsReadNow) {
    const auto path = (dir_ / "ahead.bmp").string();
    TextureLoadOptions options;
    options.mipLevels = 1;
    options.format = Format::A8R8G8B8;
    std::shared_ptr<Texture> texture;

    WriteBmp(path, 2, 1, {0x102030, 0x405060});
    DecodeImageAhead(path);
    ASSERT_EQ(CreateTextureFromFileEx(&device_, path, options, &texture), kOk);
    EXPECT_EQ(Texels(texture.get()), (std::vector<uint32_t>{0xFF102030, 0xFF405060}));

    WriteBmp(path, 2, 1, {0x111111, 0x222222});
    // Forgets the first picture, so that the next decode ahead starts with nothing held for this
    // path.
    DropImagesDecodedAhead();
    DecodeImageAhead(path);
    // The new picture differs in size as well as colour, so using the stale one would give two
    // texels where one is expected.
    WriteBmp(path, 1, 1, {0x333333});  // rewritten after the decode
    ASSERT_EQ(CreateTextureFromFileEx(&device_, path, options, &texture), kOk);
    EXPECT_EQ(Texels(texture.get()), (std::vector<uint32_t>{0xFF333333}));

    std::ofstream(path, std::ios::binary | std::ios::trunc) << "BM broken";
    DropImagesDecodedAhead();
    // Decoding ahead has no result to check: a broken file is not reported here, and the error
    // appears when the load reads the file itself.
    DecodeImageAhead(path);
    std::shared_ptr<Texture> none;
    EXPECT_EQ(CreateTextureFromFileEx(&device_, path, options, &none), kInvalidCall);
    EXPECT_EQ(none, nullptr);
    // Leaves nothing decoded ahead behind for tests that run later in the same process.
    DropImagesDecodedAhead();
}

}  // namespace
}  // namespace gfx
