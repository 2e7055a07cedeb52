/*
 * Packs one 32-bit colour into a texel and unpacks it again, with a switch on the format in each
 * direction. Channels narrower than 8 bits go through Quantise on the way in and Widen on the way
 * out; two-byte texels pass through Store16 and Load16. Nothing is kept between calls, and the
 * pointer must cover a whole texel, since neither direction checks a length.
 */
#include "platform/graphics/PixelFormat.h"

#include <cstring>

namespace gfx {

namespace {

// 8-bit channel to `bits` bits, rounded to nearest.
constexpr uint32_t Quantise(uint32_t v, uint32_t bits) {
    const uint32_t max = (1u << bits) - 1;
    // Adding 127, just under half of 255, turns the truncating division into rounding: 0x80 to 4
    // bits is (128 * 15 + 127) / 255 = 8.
    return (v * max + 127) / 255;
}

// `bits`-bit channel back to 8 bits.
constexpr uint32_t Widen(uint32_t q, uint32_t bits) {
    const uint32_t max = (1u << bits) - 1;
    // The same rounding in reverse: 8 in 4 bits gives (8 * 255 + 7) / 15 = 136, which is 0x88. The
    // largest value comes back as exactly 255, which a plain shift would miss.
    return (q * 255 + max / 2) / max;
}

static_assert(Widen(Quantise(0xFF, 3), 3) == 0xFF && Widen(Quantise(0, 2), 2) == 0);
static_assert(Widen(Quantise(0x80, 4), 4) == 0x88);

// Copies the bytes instead of writing through a uint16_t pointer, because a texel address need not
// be aligned. The byte order is the host's, and Load16 reads it back the same way.
void Store16(uint8_t* dst, uint32_t v) {
    const uint16_t t = static_cast<uint16_t>(v);
    std::memcpy(dst, &t, 2);
}

uint32_t Load16(const uint8_t* src) {
    uint16_t t;
    std::memcpy(&t, src, 2);
    return t;
}

}  // namespace

void EncodeTexel(Format format, Color argb, uint8_t* dst) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    switch (format) {
        case Format::A8R8G8B8: std::memcpy(dst, &argb, 4); break;
        case Format::X8R8G8B8: {
            // The unused byte is stored as 0xFF whatever alpha came in.
            const uint32_t v = argb | 0xFF000000u;
            std::memcpy(dst, &v, 4);
            break;
        }
        case Format::R8G8B8:
            dst[0] = static_cast<uint8_t>(b);
            dst[1] = static_cast<uint8_t>(g);
            dst[2] = static_cast<uint8_t>(r);
            break;
        // For r = 0xFF, g = 0x80, b = 0 the fields are 31, 32 and 0, so the texel is 0xFC00;
        // decoding gives green back as 130, not 128.
        case Format::R5G6B5: Store16(dst, (Quantise(r, 5) << 11) | (Quantise(g, 6) << 5) | Quantise(b, 5)); break;
        case Format::X1R5G5B5:
            Store16(dst, 0x8000u | (Quantise(r, 5) << 10) | (Quantise(g, 5) << 5) | Quantise(b, 5));
            break;
        case Format::A1R5G5B5:
            // One bit of alpha is a threshold: 127 stores 0 and 128 stores 1.
            Store16(dst, ((a >= 128) ? 0x8000u : 0u) | (Quantise(r, 5) << 10) | (Quantise(g, 5) << 5) | Quantise(b, 5));
            break;
        case Format::A4R4G4B4:
            Store16(dst, (Quantise(a, 4) << 12) | (Quantise(r, 4) << 8) | (Quantise(g, 4) << 4) | Quantise(b, 4));
            break;
        case Format::X4R4G4B4:
            Store16(dst, 0xF000u | (Quantise(r, 4) << 8) | (Quantise(g, 4) << 4) | Quantise(b, 4));
            break;
        case Format::R3G3B2:
            dst[0] = static_cast<uint8_t>((Quantise(r, 3) << 5) | (Quantise(g, 3) << 2) | Quantise(b, 2));
            break;
        case Format::A8R3G3B2:
            // Alpha keeps its full 8 bits in the high byte, so it needs no Quantise here and no
            // Widen in DecodeTexel.
            Store16(dst, (a << 8) | (Quantise(r, 3) << 5) | (Quantise(g, 3) << 2) | Quantise(b, 2));
            break;
        case Format::A8: dst[0] = static_cast<uint8_t>(a); break;
        default: break;
    }
}

Color DecodeTexel(Format format, const uint8_t* src) {
    auto argb = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return MakeArgb(a, r, g, b); };
    switch (format) {
        case Format::A8R8G8B8: {
            uint32_t v;
            std::memcpy(&v, src, 4);
            return v;
        }
        case Format::X8R8G8B8: {
            uint32_t v;
            std::memcpy(&v, src, 4);
            return v | 0xFF000000u;
        }
        case Format::R8G8B8: return argb(0xFF, src[2], src[1], src[0]);
        case Format::R5G6B5: {
            const uint32_t v = Load16(src);
            return argb(0xFF, Widen(v >> 11, 5), Widen((v >> 5) & 0x3F, 6), Widen(v & 0x1F, 5));
        }
        case Format::X1R5G5B5:
        case Format::A1R5G5B5: {
            const uint32_t v = Load16(src);
            // The top bit counts only for A1R5G5B5; for X1R5G5B5 it is ignored, so texels written
            // elsewhere with that bit clear still decode as opaque.
            const uint32_t a = (format == Format::X1R5G5B5 || (v & 0x8000)) ? 0xFF : 0;
            return argb(a, Widen((v >> 10) & 0x1F, 5), Widen((v >> 5) & 0x1F, 5), Widen(v & 0x1F, 5));
        }
        case Format::A4R4G4B4:
        case Format::X4R4G4B4: {
            const uint32_t v = Load16(src);
            const uint32_t a = format == Format::X4R4G4B4 ? 0xFF : Widen(v >> 12, 4);
            return argb(a, Widen((v >> 8) & 0xF, 4), Widen((v >> 4) & 0xF, 4), Widen(v & 0xF, 4));
        }
        case Format::R3G3B2: {
            const uint32_t v = src[0];
            return argb(0xFF, Widen(v >> 5, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
        }
        case Format::A8R3G3B2: {
            const uint32_t v = Load16(src);
            return argb(v >> 8, Widen((v >> 5) & 7, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
        }
        // Only alpha was stored, so the colour comes back as black.
        case Format::A8: return argb(src[0], 0, 0, 0);
        default: return 0;
    }
}

}  // namespace gfx
