/*
 * Draws one line of text through CBitmapFont on a real OpenGL device, reads the back buffer and
 * sorts its lit pixels by place and colour. The expected box comes from the font's own glyph
 * table, so it follows whatever glyph sizes the font made. The order matters: context, device,
 * glyphs, buffers, and drawing only between BeginScene and EndScene.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GlContext.h"
#include "platform/graphics/GlDevice.h"
#include "text/BitmapFont.h"

namespace {

// The score line on the OpenGL device: yellow glyph pixels inside the text's box, nothing
// anywhere else.
TEST(GlBitmapFont, ScoreLineLeavesYellowPixelsOnlyWhereTheTextIs) {
    // A driver already chosen in the environment is kept; otherwise no display is needed.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto context = gfx::GlContext::Create(&error);
    if (!context) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
    std::unique_ptr<gfx::GlDevice> device;
    ASSERT_EQ(gfx::GlDevice::Create({}, nullptr, &device, &error), gfx::kOk) << error;

    CBitmapFont font("Arial", 12, CBitmapFont::kBold);
    ASSERT_EQ(font.InitGlyphs(device.get()), gfx::kOk);
    ASSERT_EQ(font.RestoreBuffers(), gfx::kOk);

    const char* text = "SCORE:1234";
    float width = 0;
    for (const char* p = text; *p; ++p) {
        // The table starts at the space, character 32, so 'S' (83) is entry 51. Entries hold left,
        // top, right and bottom as fractions of the texture, hence the scaling to pixels.
        const float* g = font.glyphCoords[*p - 32];
        width += (g[2] - g[0]) * static_cast<float>(font.texWidth);
    }
    const float height = (font.glyphCoords[0][3] - font.glyphCoords[0][1]) * static_cast<float>(font.texHeight);

    ASSERT_EQ(device->Clear(0xFF000000, 1.0f, 0), gfx::kOk);
    ASSERT_EQ(device->BeginScene(), gfx::kOk);
    ASSERT_EQ(font.DrawString(10, 27, 0xFFFFFF00, text, 0), gfx::kOk);
    ASSERT_EQ(device->EndScene(), gfx::kOk);

    std::vector<uint8_t> rgba;
    ASSERT_EQ(device->ReadBackBuffer(&rgba), gfx::kOk);
    gfx::SurfaceDesc desc;
    device->GetBackBufferDesc(&desc);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(desc.width) * desc.height * 4);

    int yellow = 0, strayInside = 0, strayOutside = 0;
    for (uint32_t y = 0; y < desc.height; ++y) {
        for (uint32_t x = 0; x < desc.width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * desc.width + x) * 4];
            const bool lit = p[0] != 0 || p[1] != 0 || p[2] != 0;
            // Written as x + 1 >= 10 to allow one pixel of spill: column 9 and row 26 still count
            // as inside.
            const bool inside = x + 1 >= 10 && x <= 10 + width && y + 1 >= 27 && y <= 27 + height;
            if (!lit) continue;
            if (!inside) {
                ++strayOutside;
            } else if (p[2] <= 8 && std::abs(p[0] - p[1]) <= 8) {
                // Dim yellow at glyph edges is accepted but not counted; only red above 200 is a
                // solid core.
                yellow += p[0] > 200;
            } else {
                ++strayInside;
            }
        }
    }
    EXPECT_GT(yellow, 60) << "solid yellow glyph cores";
    EXPECT_EQ(strayInside, 0) << "only shades of yellow in the text's box";
    EXPECT_EQ(strayOutside, 0) << "nothing outside the text's box";

    font.InvalidateBuffers();
    font.DeleteGlyphs();
}

}  // namespace
