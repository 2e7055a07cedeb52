// RGB pictures in floating point with a few painting operations, saved as 24-bit BMP or PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb Mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }

class Image {
public:
    Image(int width, int height, Rgb fill = {});

    int Width() const { return w_; }
    int Height() const { return h_; }
    Rgb& At(int x, int y) { return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)]; }
    const Rgb& At(int x, int y) const {
        return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

    // Blends colour c over pixel (x, y) with coverage a (0..1).
    void Blend(int x, int y, Rgb c, float a);
    // Adds light (for glows).
    void Add(int x, int y, Rgb c);
    void FillRect(int x0, int y0, int x1, int y1, Rgb c);
    // Anti-aliased disc and ring.
    void Disc(float cx, float cy, float r, Rgb c, float alpha = 1);
    void Ring(float cx, float cy, float r, float width, Rgb c, float alpha = 1);
    // Additive radial glow: intensity (1 - d/r)^falloff.
    void Glow(float cx, float cy, float r, Rgb c, float falloff = 2);
    // Anti-aliased thick line.
    void Line(float x0, float y0, float x1, float y1, float width, Rgb c, float alpha = 1);
    // Copies another picture at (x, y), scaled by an integer factor (nearest).
    void Paste(const Image& src, int x, int y, int scale = 1);
    // Pixels darker than the threshold (by their brightest channel) become pure black, the
    // transparent colour key of the game's sprites.
    void KeyDarkToBlack(float threshold);
    // Down-samples by an integer factor (box filter).
    Image Downsample(int factor) const;

    std::vector<uint8_t> ToBmp() const;  // 24-bit, bottom-up rows
    std::vector<uint8_t> ToPng() const;

private:
    int w_, h_;
    std::vector<Rgb> px_;
};

uint8_t ToByte(float v);

}  // namespace assetgen
