// A 5 x 7 pixel font of our own, for words in pictures, in meshes and on the contact sheet.
#pragma once

#include <array>
#include <string>

namespace assetgen {

inline constexpr int kGlyphW = 5;
inline constexpr int kGlyphH = 7;
inline constexpr int kGlyphAdvance = 6;

// Rows top to bottom; bit 4 is the leftmost column. Unknown characters are blank.
std::array<uint8_t, kGlyphH> Glyph(char c);

inline bool GlyphPixel(char c, int col, int row) {
    return (Glyph(c)[static_cast<size_t>(row)] >> (kGlyphW - 1 - col)) & 1;
}

inline int TextWidth(const std::string& s) { return s.empty() ? 0 : static_cast<int>(s.size()) * kGlyphAdvance - 1; }

// Calls f(x0, y0) with the top-left corner of every lit pixel of `text` written from (left, top)
// in square cells of `cell` pixels, character by character, row by row.
template <class F>
void ForEachLitCell(const std::string& text, int left, int top, int cell, F&& f) {
    for (size_t i = 0; i < text.size(); ++i)
        for (int r = 0; r < kGlyphH; ++r)
            for (int c = 0; c < kGlyphW; ++c)
                if (GlyphPixel(text[i], c, r))
                    f(left + (static_cast<int>(i) * kGlyphAdvance + c) * cell, top + r * cell);
}

}  // namespace assetgen
