#pragma once

// Rasterises single characters of a system font (found with fontconfig, drawn with FreeType)
// into a 32-bit top-down bitmap, white on black with antialiasing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace glyphs {

// 32-bit pixels 0x00RRGGBB, row 0 at the top, `width` pixels a row.
struct Bitmap {
    Bitmap(uint32_t w, uint32_t h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> pixels;
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct CharSize {
    int cx = 0;  // advance width
    int cy = 0;  // line height (ascent + descent)
};

// One thread at a time: the face keeps the last character it loaded.
class Font {
public:
    // The face fontconfig matches for the family, weight and slant, at a character height of
    // `pixelHeight` pixels (the em square). A face without the asked-for weight or slant is
    // emboldened or slanted. nullptr when no face can be opened.
    static std::unique_ptr<Font> Create(std::string_view family, int pixelHeight, bool bold, bool italic);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The family and style of the face in use.
    const std::string& Family() const;
    const std::string& Style() const;

    CharSize Measure(char c) const;
    // Fills the character's cell (Measure's size at x, y) with black and draws the character in
    // white into it, clipped to the cell and the bitmap.
    void Draw(Bitmap& bitmap, int x, int y, char c) const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace glyphs
