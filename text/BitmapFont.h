#pragma once

// Draws short strings over the 3D scene: the 95 printable ASCII characters of one system font
// rasterised into a single texture, drawn as screen-space quads, two triangles a character.

#include <cstdint>
#include <memory>

#include "platform/graphics/Device.h"

class CBitmapFont {
public:
    // Font flags.
    static constexpr uint32_t kBold = 0x0001;
    static constexpr uint32_t kItalic = 0x0002;
    static constexpr uint32_t kDepthTest = 0x0004;
    // DrawString flag: linear instead of point filtering.
    static constexpr uint32_t kFiltered = 0x0004;

    static constexpr uint32_t kMaxVertices = 300;
    static constexpr uint32_t kVertexSize = 28;
    static constexpr uint32_t kVertexFvf = gfx::FvfXyzRhw | gfx::FvfDiffuse | gfx::FvfTex1;

    // Screen x, y, z, reciprocal w; ARGB colour; texture u, v.
    struct Vertex {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };
    static_assert(sizeof(Vertex) == kVertexSize);

    char fontName[80];
    uint32_t fontHeight;
    uint32_t fontFlags;
    gfx::Device* device = nullptr;
    std::shared_ptr<gfx::Texture> texture;
    std::shared_ptr<gfx::VertexBuffer> vertexBuffer;
    uint32_t texWidth = 0;
    uint32_t texHeight = 0;
    float textScale = 1.0f;
    // Left, top, right, bottom as fractions of the texture; entry c - 32 for characters 32..126.
    float glyphCoords[96][4] = {};
    uint32_t savedStateBlock = 0;
    uint32_t drawStateBlock = 0;

    // The name is cut to 79 characters.
    CBitmapFont(const char* name, uint32_t height, uint32_t flags);
    ~CBitmapFont();
    CBitmapFont(const CBitmapFont&) = delete;
    CBitmapFont& operator=(const CBitmapFont&) = delete;

    gfx::Result InitGlyphs(gfx::Device* device);
    gfx::Result RestoreBuffers();
    gfx::Result InvalidateBuffers();
    gfx::Result DeleteGlyphs();
    gfx::Result DrawString(float x, float y, gfx::Color color, const char* text, uint32_t flags);

    // The glyph texel for a pixel of the white-on-black glyph bitmap: coverage from the low byte,
    // four bits of alpha over white, or fully clear.
    static uint16_t TexelFromPixel(uint32_t pixel) {
        const uint32_t a = (pixel & 0xFF) >> 4;
        return a != 0 ? static_cast<uint16_t>((a << 12) | 0x0FFF) : 0;
    }

    // The character height in pixels for a size in points at the screen's 96 dots per inch,
    // scaled down with the texture.
    static int PixelHeight(uint32_t points, float scale);

private:
    void RecordStates();
};
