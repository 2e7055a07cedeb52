/*
 * Paints into a row-major array of float colours and encodes the result as BMP or PNG bytes in
 * memory. The soft shapes visit a box of pixels, work out a coverage or intensity from the
 * distance to each pixel centre, and hand it to Blend or Add, which drop pixels outside the
 * picture. Values may rise above 1 while painting; they are clamped only when ToByte converts them
 * for output.
 */
#include "Image.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

// Clamping first keeps over-bright sums from wrapping: 1.3 gives 255, and 0.5 gives 128.
uint8_t ToByte(float v) {
    float c = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

Image::Image(int width, int height, Rgb fill)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

void Image::Blend(int x, int y, Rgb c, float a) {
    if (!Inside(x, y) || a <= 0) return;
    // Without this cap, Mix would overshoot past c.
    a = std::min(a, 1.0f);
    At(x, y) = Mix(At(x, y), c, a);
}

void Image::Add(int x, int y, Rgb c) {
    if (!Inside(x, y)) return;
    At(x, y) = At(x, y) + c;
}

// x1 and y1 are exclusive, and an empty or reversed rectangle paints nothing.
void Image::FillRect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) At(x, y) = c;
}

void Image::Disc(float cx, float cy, float r, Rgb c, float alpha) {
    int x0 = static_cast<int>(std::floor(cx - r - 1)), x1 = static_cast<int>(std::ceil(cx + r + 1));
    int y0 = static_cast<int>(std::floor(cy - r - 1)), y1 = static_cast<int>(std::ceil(cy + r + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // The edge is a ramp one pixel wide: with r = 5, coverage is 1 at d = 4.5, 0.5 at 5
            // and 0 at 5.5.
            float cov = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            Blend(x, y, c, cov * alpha);
        }
}

void Image::Ring(float cx, float cy, float r, float width, Rgb c, float alpha) {
    int x0 = static_cast<int>(std::floor(cx - r - width - 1)), x1 = static_cast<int>(std::ceil(cx + r + width + 1));
    int y0 = static_cast<int>(std::floor(cy - r - width - 1)), y1 = static_cast<int>(std::ceil(cy + r + width + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // r is the middle of the band. With r = 10 and width = 2, coverage is full from 9.5 to
            // 10.5 and gone at 8.5 and 11.5.
            float cov = std::clamp(width * 0.5f - std::fabs(d - r) + 0.5f, 0.0f, 1.0f);
            Blend(x, y, c, cov * alpha);
        }
}

void Image::Glow(float cx, float cy, float r, Rgb c, float falloff) {
    int x0 = static_cast<int>(std::floor(cx - r)), x1 = static_cast<int>(std::ceil(cx + r));
    int y0 = static_cast<int>(std::floor(cy - r)), y1 = static_cast<int>(std::ceil(cy + r));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // Also keeps the base of pow positive and avoids dividing by a zero r.
            if (d >= r) continue;
            float k = std::pow(1 - d / r, falloff);
            Add(x, y, c * k);
        }
}

void Image::Line(float x0, float y0, float x1, float y1, float width, Rgb c, float alpha) {
    int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - width - 1));
    int bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + width + 1));
    int by0 = static_cast<int>(std::floor(std::min(y0, y1) - width - 1));
    int by1 = static_cast<int>(std::ceil(std::max(y0, y1) + width + 1));
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // t is the nearest point along the segment; clamping it gives round ends. A segment of
            // no length becomes a dot of diameter width.
            float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0;
            float d = std::hypot(px - (x0 + dx * t), py - (y0 + dy * t));
            float cov = std::clamp(width * 0.5f - d + 0.5f, 0.0f, 1.0f);
            Blend(x, y, c, cov * alpha);
        }
}

// Walks the target pixels and divides back to find the source, overwriting without blending, so
// black is copied too.
void Image::Paste(const Image& src, int x, int y, int scale) {
    for (int sy = 0; sy < src.Height() * scale; ++sy)
        for (int sx = 0; sx < src.Width() * scale; ++sx)
            if (Inside(x + sx, y + sy)) At(x + sx, y + sy) = src.At(sx / scale, sy / scale);
}

void Image::KeyDarkToBlack(float threshold) {
    for (Rgb& p : px_) {
        // Testing the brightest channel keeps saturated dark colours: (0, 0, 0.5) survives a
        // threshold of 0.1.
        float m = std::max({p.r, p.g, p.b});
        if (m < threshold) p = {};
    }
}

// f must be at least 1. Leftover columns and rows are dropped: a width of 101 with f = 4 gives 25.
Image Image::Downsample(int f) const {
    Image r(w_ / f, h_ / f);
    float k = 1.0f / static_cast<float>(f * f);
    for (int y = 0; y < r.h_; ++y)
        for (int x = 0; x < r.w_; ++x) {
            Rgb s;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) s = s + At(x * f + i, y * f + j);
            r.At(x, y) = s * k;
        }
    return r;
}

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
// Low half first, as BMP is little-endian: 0x11223344 is written 44 33 22 11.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
}  // namespace

std::vector<uint8_t> Image::ToBmp() const {
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
    uint32_t rowBytes = (static_cast<uint32_t>(w_) * 3 + 3) & ~3u;
    uint32_t dataSize = rowBytes * static_cast<uint32_t>(h_);
    std::vector<uint8_t> b;
    b.reserve(54 + dataSize);
    b.push_back('B');
    b.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    Put32(b, 54 + dataSize);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);  // BITMAPINFOHEADER
    Put32(b, static_cast<uint32_t>(w_));
    Put32(b, static_cast<uint32_t>(h_));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);  // no compression
    Put32(b, dataSize);
    Put32(b, 2835);  // 72 dpi
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    // A positive height in the header means the bottom row comes first; each pixel is stored blue,
    // green, red.
    for (int y = h_ - 1; y >= 0; --y) {
        size_t start = b.size();
        for (int x = 0; x < w_; ++x) {
            const Rgb& p = At(x, y);
            b.push_back(ToByte(p.b));
            b.push_back(ToByte(p.g));
            b.push_back(ToByte(p.r));
        }
        while (b.size() - start < rowBytes) b.push_back(0);
    }
    return b;
}

std::vector<uint8_t> Image::ToPng() const {
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 3);
    for (const Rgb& p : px_) {
        rgb.push_back(ToByte(p.r));
        rgb.push_back(ToByte(p.g));
        rgb.push_back(ToByte(p.b));
    }
    std::vector<uint8_t> out;
    // The writer takes a plain function pointer, so the lambda captures nothing and reaches out
    // through ctx.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(ctx);
            auto* d = static_cast<uint8_t*>(data);
            o->insert(o->end(), d, d + size);
        },
        &out, w_, h_, 3, rgb.data(), w_ * 3);
    return out;
}

}  // namespace assetgen
