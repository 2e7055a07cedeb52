/*
 * Exercises font lookup, character measurement and drawing into a bitmap, using the fonts
 * installed on the machine. Measure gives the cell that Draw fills, so the drawing test takes its
 * bounds from it. Exact pixels are not compared, only the cell limits, grey levels and rough
 * counts.
 */
#include <gtest/gtest.h>

#include "platform/glyphs/GlyphRasterizer.h"

namespace {

TEST(GlyphRasterizer, ArialResolvesToAMetricCompatibleFace) {
    const auto bold = glyphs::Font::Create("Arial", 16, true, false);
    ASSERT_NE(bold, nullptr);
    // The face found must be this one, so the test needs Liberation Sans installed.
    EXPECT_EQ(bold->Family(), "Liberation Sans");
    EXPECT_EQ(bold->Style(), "Bold");
    const auto regular = glyphs::Font::Create("Arial", 16, false, false);
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(regular->Style(), "Regular");
    // Bold runs wider over the alphabet.
    int boldWidth = 0, regularWidth = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
        boldWidth += bold->Measure(c).cx;
        regularWidth += regular->Measure(c).cx;
    }
    EXPECT_GT(boldWidth, regularWidth);
}

// An unknown family still yields a usable font, but a size of zero or below yields null even for a
// known family.
TEST(GlyphRasterizer, UnknownFamiliesFallBackAndBadSizesFail) {
    const auto fallback = glyphs::Font::Create("No Such Family Anywhere", 16, false, false);
    ASSERT_NE(fallback, nullptr);
    EXPECT_FALSE(fallback->Family().empty());
    EXPECT_GT(fallback->Measure('A').cx, 0);
    EXPECT_EQ(glyphs::Font::Create("Arial", 0, false, false), nullptr);
    EXPECT_EQ(glyphs::Font::Create("Arial", -3, false, false), nullptr);
}

TEST(GlyphRasterizer, MeasuresAdvanceAndLineHeight) {
    const auto font = glyphs::Font::Create("Arial", 16, true, false);
    ASSERT_NE(font, nullptr);
    const glyphs::CharSize blank = font->Measure(' ');
    const glyphs::CharSize i = font->Measure('i');
    const glyphs::CharSize w = font->Measure('W');
    EXPECT_GT(blank.cx, 0);
    EXPECT_LT(i.cx, w.cx);
    // The height belongs to the font, not the character: a blank is as tall as a W.
    EXPECT_EQ(blank.cy, w.cy);
    EXPECT_GE(w.cy, 16);  // ascent + descent exceed the em height
    EXPECT_LE(w.cy, 21);
    EXPECT_EQ(font->Measure('1').cx, font->Measure('8').cx) << "digits share one width";
}

// White on black, antialiased, the cell's background opaque and nothing drawn outside it.
TEST(GlyphRasterizer, DrawsWhiteOnBlackInsideTheCell) {
    const auto font = glyphs::Font::Create("Arial", 16, true, false);
    ASSERT_NE(font, nullptr);
    glyphs::Bitmap bitmap(64, 32);
    // The fill is not a grey, so a stray grey pixel outside the cell cannot be mistaken for
    // untouched background.
    std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), 0x00123456u);
    const glyphs::CharSize cell = font->Measure('O');
    font->Draw(bitmap, 5, 3, 'O');
    int full = 0, partial = 0;
    for (uint32_t y = 0; y < bitmap.height; ++y) {
        for (uint32_t x = 0; x < bitmap.width; ++x) {
            const uint32_t p = bitmap.At(x, y);
            const bool inside = x >= 5 && x < 5u + cell.cx && y >= 3 && y < 3u + cell.cy;
            if (!inside) {
                EXPECT_EQ(p, 0x00123456u) << x << "," << y;
                continue;
            }
            const uint32_t c = p & 0xFF;
            // Multiplying copies the blue byte into green and red, 0x80 giving 0x808080; the top
            // byte must be zero as well.
            EXPECT_EQ(p, c * 0x010101u) << "grey";
            full += c == 0xFF;
            partial += c > 0 && c < 0xFF;
        }
    }
    EXPECT_GT(full, 10);
    EXPECT_GT(partial, 4) << "antialiased edges";

    // A blank is an opaque empty cell.
    std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), 0x00FFFFFFu);
    font->Draw(bitmap, 0, 0, ' ');
    EXPECT_EQ(bitmap.At(0, 0), 0u);
    // The last column of the cell is painted, and the one right after it is not.
    EXPECT_EQ(bitmap.At(font->Measure(' ').cx - 1, 0), 0u);
    EXPECT_EQ(bitmap.At(font->Measure(' ').cx, 0), 0x00FFFFFFu);

    // Clipped at the bitmap's edges.
    font->Draw(bitmap, 60, 25, 'W');
    font->Draw(bitmap, -4, -4, 'W');
}

}  // namespace
