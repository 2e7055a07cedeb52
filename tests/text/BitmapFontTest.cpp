/*
 * Checks the bitmap font from glyph texture to drawn quads by running it on a recording device and
 * reading back the calls, texels and vertices it leaves there. A font is brought up in two steps,
 * InitGlyphs for the texture and then RestoreBuffers for the vertex buffer and state blocks, and
 * taken down with InvalidateBuffers and DeleteGlyphs. Most drawing tests get that order from a
 * shared fixture, while the tests of setup, failure and reset call the steps themselves. Call
 * lists are compared by position, so they are cleared just before the step under test. Expected
 * positions are computed from the font's own glyph table, which keeps them independent of the
 * installed typeface's exact widths.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/MemoryResources.h"
#include "platform/graphics/RecordingDevice.h"
#include "text/BitmapFont.h"

namespace {

using gfx::CallKind;
using gfx::RecordingDevice;
using gfx::RenderState;
using gfx::TextureStageState;
namespace call = gfx::call;

constexpr gfx::Color kYellow = 0xFFFFFF00;

// The game's font, set up on a recording device as after device creation.
struct FontOnDevice {
    // InitGlyphs has to come first, since RestoreBuffers records the glyph texture into its state
    // blocks. The log is cleared at the end so that a test sees only its own calls. EXPECT is used
    // because gtest's ASSERT macros return from the function, which a constructor does not allow.
    explicit FontOnDevice(uint32_t points = 12, uint32_t flags = CBitmapFont::kBold) : font("Arial", points, flags) {
        EXPECT_EQ(font.InitGlyphs(&device), gfx::kOk);
        EXPECT_EQ(font.RestoreBuffers(), gfx::kOk);
        device.ClearCalls();
    }
    // Takes down in the reverse order of setup. This body runs before the members are destroyed,
    // so both the font and the device still exist here.
    ~FontOnDevice() {
        font.InvalidateBuffers();
        font.DeleteGlyphs();
    }

    // Triangle counts of the draws logged since the last ClearCalls, one entry a draw. A character
    // is two triangles, so 20 characters drawn together give 40. The vertex count is not checked
    // here.
    std::vector<uint32_t> DrawBatches() const {
        std::vector<uint32_t> batches;
        for (const gfx::DeviceCall& c : device.Calls()) {
            if (const auto* draw = std::get_if<call::DrawPrimitive>(&c)) {
                EXPECT_EQ(draw->type, gfx::PrimitiveType::TriangleList);
                // Each batch starts at vertex 0 and so overwrites the one before it, which is why
                // Vertices() can show only the last batch.
                EXPECT_EQ(draw->startVertex, 0u);
                batches.push_back(draw->primitiveCount);
            }
        }
        return batches;
    }

    // The vertices the last batch left in the buffer.
    const CBitmapFont::Vertex* Vertices() const {
        // The cast gives null both when the font has no buffer and when the buffer is not the
        // in-memory kind, so callers must test the result before reading.
        const auto* buffer = dynamic_cast<const gfx::MemoryVertexBuffer*>(font.vertexBuffer.get());
        return buffer ? reinterpret_cast<const CBitmapFont::Vertex*>(buffer->Data()) : nullptr;
    }

    // Screen width of a character in pixels. The glyph table starts at the space (32) and holds
    // left, top, right and bottom as fractions of the texture. A glyph spanning 0.0625 of a
    // 256-texel texture is 16 texels: 16 pixels at scale 1, or 32 at scale 0.5. `c` must not be
    // below 32, or the index leaves the table.
    float Width(char c) const {
        const float* g = font.glyphCoords[c - 32];
        return (g[2] - g[0]) * static_cast<float>(font.texWidth) / font.textScale;
    }
    float Height(char c) const {
        const float* g = font.glyphCoords[c - 32];
        return (g[3] - g[1]) * static_cast<float>(font.texHeight) / font.textScale;
    }

    // Declared before the font so that it is destroyed after it, because the font keeps a pointer
    // to the device.
    RecordingDevice device;
    CBitmapFont font;
};

// A name of 100 characters keeps its first 79 and a terminating zero. The two style flags combine
// to 3.
TEST(BitmapFont, ConstructorCopiesItsArgumentsAndCutsLongNames) {
    const std::string longName(100, 'n');
    const CBitmapFont font(longName.c_str(), 12, CBitmapFont::kBold | CBitmapFont::kItalic);
    EXPECT_EQ(std::strlen(font.fontName), 79u);
    EXPECT_EQ(font.fontHeight, 12u);
    EXPECT_EQ(font.fontFlags, 3u);
    // Construction touches no device: the pointers stay null and the block handles 0 until
    // InitGlyphs and RestoreBuffers fill them.
    EXPECT_EQ(font.device, nullptr);
    EXPECT_EQ(font.texture, nullptr);
    EXPECT_EQ(font.vertexBuffer, nullptr);
    EXPECT_EQ(font.savedStateBlock, 0u);
    EXPECT_EQ(font.drawStateBlock, 0u);
}

TEST(BitmapFont, TextureSizeFollowsThePointSize) {
    // The sizes change just above 20 and 40 points, so both sides of each step are tried. In the
    // last row 41 points would want 1024 texels but the device allows 512, so the texture is
    // halved and the scale becomes 512 / 1024 = 0.5.
    const struct {
        uint32_t points;
        uint32_t maxTextureWidth;
        uint32_t size;
        float scale;
    } cases[] = {
        {12, 4096, 256, 1.0f}, {20, 4096, 256, 1.0f},  {21, 4096, 512, 1.0f},
        {40, 4096, 512, 1.0f}, {41, 4096, 1024, 1.0f}, {41, 512, 512, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, max " << c.maxTextureWidth);
        gfx::RecordingDeviceOptions options;
        // The limit has to be in the options before the device is built from them.
        options.caps.maxTextureWidth = c.maxTextureWidth;
        RecordingDevice device(options);
        CBitmapFont font("Arial", c.points, CBitmapFont::kBold);
        ASSERT_EQ(font.InitGlyphs(&device), gfx::kOk);
        EXPECT_EQ(font.texWidth, c.size);
        EXPECT_EQ(font.texHeight, c.size);
        EXPECT_FLOAT_EQ(font.textScale, c.scale);
        // Checked with ASSERT because the next statement indexes the first match, which would be
        // out of range if no texture had been created.
        ASSERT_EQ(device.CountCalls(CallKind::CreateTexture), 1u);
        const auto& created =
            std::get<call::CreateTexture>(device.Calls()[device.FindCalls(CallKind::CreateTexture)[0]]);
        EXPECT_EQ(created.width, c.size);
        EXPECT_EQ(created.height, c.size);
        EXPECT_EQ(created.levels, 1u);
        EXPECT_EQ(created.usage, 0u);
        EXPECT_EQ(created.format, gfx::Format::A4R4G4B4);
        EXPECT_EQ(created.pool, gfx::Pool::Managed);
        // The last glyph still fits the texture.
        EXPECT_LE(font.glyphCoords[94][3], 1.0f);
        font.DeleteGlyphs();
    }
}

// Points become pixels as points x dots per inch / 72, with the dots per inch scaled by the second
// argument: 12 x 96 / 72 = 16. The result is rounded to the nearest pixel, so 13.33 gives 13 while
// 13.96 gives 14; cutting off the fraction would fail the last case.
TEST(BitmapFont, PixelHeightAtNinetySixDotsPerInch) {
    EXPECT_EQ(CBitmapFont::PixelHeight(12, 1.0f), 16);
    EXPECT_EQ(CBitmapFont::PixelHeight(9, 1.0f), 12);
    EXPECT_EQ(CBitmapFont::PixelHeight(10, 1.0f), 13);  // 13.33
    EXPECT_EQ(CBitmapFont::PixelHeight(41, 0.5f), 27);  // 41 x 48 / 72 = 27.33
    EXPECT_EQ(CBitmapFont::PixelHeight(15, 0.7f), 14);  // 15 x 67 / 72 = 13.96
}

// Only the lowest byte of the pixel counts. Its upper four bits become the texel's alpha above
// white: 0x7F gives 7 and so 0x7FFF. When those bits are 0 the whole texel is 0, not 0x0FFF, as
// 0x0F shows. The rows with other bytes set show that these are ignored.
TEST(BitmapFont, TexelRule) {
    const struct {
        uint32_t pixel;
        uint16_t texel;
    } cases[] = {
        {0x00000000, 0x0000}, {0x0000000F, 0x0000}, {0x00000010, 0x1FFF}, {0x0000007F, 0x7FFF},
        {0x000000FF, 0xFFFF}, {0x00FFFFFF, 0xFFFF}, {0x00FFFF00, 0x0000}, {0xFF0000A0, 0xAFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(CBitmapFont::TexelFromPixel(c.pixel), c.texel) << std::hex << c.pixel;
}

// Glyphs sit left to right with one texel between them, wrapping to a new row one texel below;
// every texel is white with a coverage alpha, and nothing lies outside the glyph cells.
TEST(BitmapFont, GlyphLayoutAndTexels) {
    FontOnDevice f;
    const CBitmapFont& font = f.font;
    const float tw = static_cast<float>(font.texWidth);
    const float th = static_cast<float>(font.texHeight);
    // One flag a texel, set for those inside a glyph cell, so that the texture scan below can find
    // ink that landed between cells.
    std::vector<bool> inCell(static_cast<size_t>(font.texWidth) * font.texHeight, false);
    // The 95 characters from the space (32) to '~' (126).
    for (int i = 0; i < 95; ++i) {
        const float* g = font.glyphCoords[i];
        SCOPED_TRACE(testing::Message() << "glyph " << i + 32);
        EXPECT_LT(g[0], g[2]);
        EXPECT_LT(g[1], g[3]);
        if (i > 0) {
            const float* p = font.glyphCoords[i - 1];
            EXPECT_FLOAT_EQ(g[3] - g[1], p[3] - p[1]) << "one line height";
            // Equal tops mean that both glyphs are on the same row; otherwise this one must have
            // started a new row at the left edge.
            if (g[1] == p[1]) {
                EXPECT_FLOAT_EQ(g[0] * tw, p[2] * tw + 1);
            } else {
                EXPECT_EQ(g[0], 0.0f);
                EXPECT_FLOAT_EQ(g[1] * th, p[3] * th + 1);
                // With 256 texels and a previous glyph ending at 245, a glyph 12 wide needs 245 +
                // 1 + 12 = 258 and must wrap. One 10 wide needs exactly 256 and still fits, so
                // wrapping it would fail here.
                EXPECT_GT(p[2] * tw + 1 + (g[2] - g[0]) * tw, tw) << "wrapped only when the glyph did not fit";
            }
        }
        // Cells are half open: the left and top texels belong to the glyph, the right and bottom
        // edges do not.
        for (int y = static_cast<int>(g[1] * th); y < static_cast<int>(g[3] * th); ++y)
            for (int x = static_cast<int>(g[0] * tw); x < static_cast<int>(g[2] * tw); ++x)
                inCell[static_cast<size_t>(y) * font.texWidth + x] = true;
    }
    // The entry after '~' belongs to no drawn character and stays zero.
    for (float v : font.glyphCoords[95]) EXPECT_EQ(v, 0.0f);

    const auto* texture = dynamic_cast<const gfx::MemoryTexture*>(font.texture.get());
    ASSERT_NE(texture, nullptr);
    const auto& level = texture->GetLevel(0);
    int opaque = 0, outside = 0, badTexels = 0;
    for (uint32_t y = 0; y < font.texHeight; ++y) {
        for (uint32_t x = 0; x < font.texWidth; ++x) {
            uint16_t texel;
            // A texel is two bytes and rows are `pitch` bytes apart, which need not equal twice
            // the width. Copying the bytes avoids reading them through a pointer of another type.
            std::memcpy(&texel, level.bytes.data() + y * level.pitch + x * 2, 2);
            // A texel that is not empty must have all three colour digits at F; only the alpha
            // digit may vary.
            if (texel != 0 && (texel & 0x0FFF) != 0x0FFF) ++badTexels;
            if (texel != 0 && !inCell[static_cast<size_t>(y) * font.texWidth + x]) ++outside;
            if (texel == 0xFFFF) ++opaque;
        }
    }
    // Totals are compared once after the scan, so a broken texture gives one failure instead of
    // one for each of its many texels.
    EXPECT_EQ(badTexels, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(opaque, 500) << "bold glyphs have solid cores";
}

TEST(BitmapFont, RestoreBuffersMakesTheBufferAndTwoEqualStateBlocks) {
    // Run with and without the depth flag, whose only expected effect on the recorded states is
    // the value of ZEnable.
    for (const uint32_t flags : {CBitmapFont::kBold, CBitmapFont::kBold | CBitmapFont::kDepthTest}) {
        RecordingDevice device;
        CBitmapFont font("Arial", 12, flags);
        ASSERT_EQ(font.InitGlyphs(&device), gfx::kOk);
        device.ClearCalls();
        ASSERT_EQ(font.RestoreBuffers(), gfx::kOk);

        const auto& calls = device.Calls();
        ASSERT_FALSE(calls.empty());
        const auto& buffer = std::get<call::CreateVertexBuffer>(calls[0]);
        // Room for 50 characters: 50 x 6 vertices x 28 bytes = 8400.
        EXPECT_EQ(buffer.length, 8400u);
        EXPECT_EQ(buffer.usage, gfx::UsageWriteOnly | gfx::UsageDynamic);
        EXPECT_EQ(buffer.fvf, 0u);
        EXPECT_EQ(buffer.pool, gfx::Pool::Default);

        const uint32_t z = (flags & CBitmapFont::kDepthTest) ? 1 : 0;
        // The order matters as well as the values, because the recorded calls are compared with
        // this table one after another.
        const std::vector<std::pair<RenderState, uint32_t>> renderStates = {
            {RenderState::ZEnable, z},
            {RenderState::AlphaBlendEnable, 1},
            {RenderState::SrcBlend, gfx::BlendSrcAlpha},
            {RenderState::DestBlend, gfx::BlendInvSrcAlpha},
            {RenderState::AlphaTestEnable, 1},
            {RenderState::AlphaRef, 8},
            {RenderState::AlphaFunc, gfx::CmpGreaterEqual},
            {RenderState::FillMode, gfx::FillSolid},
            {RenderState::CullMode, gfx::CullCCW},
            {RenderState::StencilEnable, 0},
            {RenderState::Clipping, 1},
            {RenderState::EdgeAntialias, 0},
            {RenderState::ClipPlaneEnable, 0},
            {RenderState::VertexBlend, 0},
            {RenderState::IndexedVertexBlendEnable, 0},
            {RenderState::FogEnable, 0},
        };
        struct Stage {
            uint32_t stage;
            TextureStageState state;
            uint32_t value;
        };
        const std::vector<Stage> stageStates = {
            {0, TextureStageState::ColorOp, gfx::TopModulate},
            {0, TextureStageState::ColorArg1, gfx::TaTexture},
            {0, TextureStageState::ColorArg2, gfx::TaDiffuse},
            {0, TextureStageState::AlphaOp, gfx::TopModulate},
            {0, TextureStageState::AlphaArg1, gfx::TaTexture},
            {0, TextureStageState::AlphaArg2, gfx::TaDiffuse},
            {0, TextureStageState::MinFilter, gfx::TexFilterPoint},
            {0, TextureStageState::MagFilter, gfx::TexFilterPoint},
            {0, TextureStageState::MipFilter, gfx::TexFilterNone},
            {0, TextureStageState::TexCoordIndex, 0},
            {0, TextureStageState::TextureTransformFlags, 0},
            {1, TextureStageState::ColorOp, gfx::TopDisable},
            {1, TextureStageState::AlphaOp, gfx::TopDisable},
        };

        // Both blocks record the same calls: texture, render states, stage states.
        size_t i = 1;
        std::vector<uint32_t> handles;
        // The first block is later captured to save the caller's states and the second applied to
        // draw. A capture refreshes only the states a block already contains, so a state recorded
        // in the second block alone would stay changed after drawing.
        for (int block = 0; block < 2; ++block) {
            SCOPED_TRACE(testing::Message() << "block " << block << " flags " << flags);
            ASSERT_LT(i + 2 + renderStates.size() + stageStates.size(), calls.size() + 1);
            EXPECT_EQ(gfx::KindOf(calls[i++]), CallKind::BeginStateBlock);
            const auto& tex = std::get<call::SetTexture>(calls[i++]);
            EXPECT_EQ(tex.stage, 0u);
            EXPECT_EQ(tex.texture, font.texture.get());
            for (const auto& [state, value] : renderStates) {
                const auto& rs = std::get<call::SetRenderState>(calls[i++]);
                EXPECT_EQ(rs.state, state);
                EXPECT_EQ(rs.value, value) << static_cast<uint32_t>(state);
            }
            for (const Stage& s : stageStates) {
                const auto& ts = std::get<call::SetTextureStageState>(calls[i++]);
                EXPECT_EQ(ts.stage, s.stage);
                EXPECT_EQ(ts.state, s.state);
                EXPECT_EQ(ts.value, s.value) << static_cast<uint32_t>(s.state);
            }
            handles.push_back(std::get<call::EndStateBlock>(calls[i++]).handle);
        }
        // Nothing else may be recorded: one buffer creation and two blocks of 32 calls (begin,
        // texture, 16 render states, 13 stage states, end) make 65.
        EXPECT_EQ(i, calls.size());
        EXPECT_EQ(handles[0], font.savedStateBlock);
        EXPECT_EQ(handles[1], font.drawStateBlock);
        // Zero stands for no block, so a live handle must differ from it.
        EXPECT_NE(font.savedStateBlock, 0u);
        EXPECT_NE(font.savedStateBlock, font.drawStateBlock);

        device.ClearCalls();
        // Gives up the buffer and both blocks and zeroes the handles, so that no stale handle can
        // be used. The texture and the device pointer are left to DeleteGlyphs.
        EXPECT_EQ(font.InvalidateBuffers(), gfx::kOk);
        EXPECT_EQ(device.CountCalls(CallKind::DeleteStateBlock), 2u);
        EXPECT_EQ(font.vertexBuffer, nullptr);
        EXPECT_EQ(font.savedStateBlock, 0u);
        EXPECT_EQ(font.drawStateBlock, 0u);
        EXPECT_EQ(font.DeleteGlyphs(), gfx::kOk);
        EXPECT_EQ(font.texture, nullptr);
        EXPECT_EQ(font.device, nullptr);
    }
}

TEST(BitmapFont, CreationFailuresAreReturned) {
    {
        RecordingDevice device;
        // Set before InitGlyphs, so the texture creation is what fails; the device's own error
        // code must come back and no texture may be kept.
        device.SetCreateResult(gfx::kOutOfVideoMemory);
        CBitmapFont font("Arial", 12, CBitmapFont::kBold);
        EXPECT_EQ(font.InitGlyphs(&device), gfx::kOutOfVideoMemory);
        EXPECT_EQ(font.texture, nullptr);
    }
    {
        RecordingDevice device;
        CBitmapFont font("Arial", 12, CBitmapFont::kBold);
        ASSERT_EQ(font.InitGlyphs(&device), gfx::kOk);
        // Set only after the texture exists, so this time the vertex buffer is what fails.
        device.SetCreateResult(gfx::kOutOfVideoMemory);
        device.ClearCalls();
        EXPECT_EQ(font.RestoreBuffers(), gfx::kOutOfVideoMemory);
        // The buffer is made first, and its failure ends RestoreBuffers before any block is begun.
        EXPECT_EQ(device.CountCalls(CallKind::BeginStateBlock), 0u);
        // Drawing without a buffer draws nothing and still restores the caller's states.
        EXPECT_EQ(font.DrawString(0, 0, kYellow, "SCORE", 0), gfx::kOk);
        // DrawString returned kOk although nothing was drawn. It is a missing device, not a
        // missing buffer, that makes it return kFail.
        EXPECT_EQ(device.CountCalls(CallKind::DrawPrimitive), 0u);
        font.DeleteGlyphs();
    }
    {
        // A size of no pixels makes no font.
        RecordingDevice device;
        // 0 points give a pixel height of 0, which is refused with kFail although the device
        // itself would create the texture.
        CBitmapFont font("Arial", 0, 0);
        EXPECT_EQ(font.InitGlyphs(&device), gfx::kFail);
        font.DeleteGlyphs();
    }
}

TEST(BitmapFont, DrawsAtMostFiftyCharactersADrawAndNoEmptyDraw) {
    // 120 characters split into 50, 50 and 20, giving 100, 100 and 40 triangles. Exactly 100
    // characters must not leave an empty third draw. Blanks use no room in a batch: 60 letters and
    // 60 spaces give 50 and 10 letters. Text with nothing visible makes no draw at all.
    const struct {
        std::string text;
        std::vector<uint32_t> batches;
    } cases[] = {
        {std::string(120, 'W'), {100, 100, 40}},
        {std::string(100, '8'), {100, 100}},
        {std::string(50, 'a'), {100}},
        {std::string(51, 'a'), {100, 2}},
        {std::string(60, 'a') + std::string(60, ' '), {100, 20}},
        {"", {}},
        {"   \n \x01", {}},
    };
    FontOnDevice f;
    for (const auto& c : cases) {
        // The fixture is shared by all the cases, so the draws of the previous one must be dropped
        // first.
        f.device.ClearCalls();
        EXPECT_EQ(f.font.DrawString(10, 27, kYellow, c.text.c_str(), 0), gfx::kOk);
        EXPECT_EQ(f.DrawBatches(), c.batches) << '"' << c.text << '"';
    }
}

TEST(BitmapFont, QuadGeometry) {
    FontOnDevice f;
    ASSERT_EQ(f.font.DrawString(10, 27, kYellow, "A", 0), gfx::kOk);
    const CBitmapFont::Vertex* v = f.Vertices();
    ASSERT_NE(v, nullptr);
    const float* g = f.font.glyphCoords['A' - 32];
    const float w = f.Width('A'), h = f.Height('A');
    // Two triangles: bottom left, top left, bottom right, then top right, bottom right, top left.
    // Both run clockwise on the screen, so the recorded CullCCW keeps them. The half pixel taken
    // off each position lines texel centres up with pixel centres, so that unscaled glyphs stay
    // sharp.
    const struct {
        float x, y, u, v;
    } expected[6] = {
        {10 + 0 - 0.5f, 27 + h - 0.5f, g[0], g[3]}, {10 - 0.5f, 27 - 0.5f, g[0], g[1]},
        {10 + w - 0.5f, 27 + h - 0.5f, g[2], g[3]}, {10 + w - 0.5f, 27 - 0.5f, g[2], g[1]},
        {10 + w - 0.5f, 27 + h - 0.5f, g[2], g[3]}, {10 - 0.5f, 27 - 0.5f, g[0], g[1]},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y);
        EXPECT_EQ(v[i].z, 0.9f);
        EXPECT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].color, kYellow);
        // Compared exactly, because the texture coordinates are expected to be the table's values
        // unchanged.
        EXPECT_EQ(v[i].u, expected[i].u);
        EXPECT_EQ(v[i].v, expected[i].v);
    }
}

// Where each visible character's quad starts: the first vertex of a quad is (x, y + h).
std::vector<std::pair<float, float>> QuadOrigins(const FontOnDevice& f, size_t quads, const char* text) {
    std::vector<std::pair<float, float>> origins;
    // Only the last batch is in the buffer, so the text must fit in one draw, and `quads` must not
    // exceed the characters drawn.
    const CBitmapFont::Vertex* v = f.Vertices();
    size_t visible = 0;
    for (const char* p = text; *p && visible < quads; ++p) {
        // Made unsigned first: where char is signed, bytes from 0x80 up would be negative and pass
        // for control characters.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 32 || c > 126) continue;
        // Undoes the quad geometry. The first vertex is the bottom left at (x - 0.5, y + h - 0.5),
        // so adding 0.5 to both and taking the height off y gives the text position back.
        origins.emplace_back(v[visible * 6].x + 0.5f, v[visible * 6].y + 0.5f - f.Height(static_cast<char>(c)));
        ++visible;
    }
    return origins;
}

TEST(BitmapFont, BlanksSkippedBytesAndLineFeeds) {
    FontOnDevice f;
    const float a = f.Width('A'), b = f.Width('B'), blank = f.Width(' '), line = f.Height(' ');
    ASSERT_GT(blank, 0.0f);
    // Blanks move the pen by their own width; control bytes, 0x7F and everything above do not move
    // it. A line feed goes down one glyph height and back to the starting x, while a carriage
    // return is just skipped. The literal is split before its last B because a hex escape would
    // take that letter as another digit.
    const struct {
        const char* text;
        std::vector<std::pair<float, float>> origins;  // of the visible characters, relative to (10, 27)
    } cases[] = {
        {"AB", {{0, 0}, {a, 0}}},
        {"A B", {{0, 0}, {a + blank, 0}}},
        {"A  B", {{0, 0}, {a + 2 * blank, 0}}},
        {"A\x01\x09\x1f\x7f\x80\xc8\xff"
         "B",
         {{0, 0}, {a, 0}}},
        {"AB\nA", {{0, 0}, {a, 0}, {0, line}}},
        {"A\n\nB", {{0, 0}, {0, 2 * line}}},
        {" A\n B", {{blank, 0}, {blank, line}}},
        {"AB\rB", {{0, 0}, {a, 0}, {a + b, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        f.device.ClearCalls();
        ASSERT_EQ(f.font.DrawString(10, 27, kYellow, c.text, 0), gfx::kOk);
        const std::vector<uint32_t> batches = f.DrawBatches();
        // Two triangles for each expected origin, all in one draw, so the buffer still holds every
        // quad that QuadOrigins reads.
        ASSERT_EQ(batches, std::vector<uint32_t>{static_cast<uint32_t>(2 * c.origins.size())});
        const auto origins = QuadOrigins(f, c.origins.size(), c.text);
        for (size_t i = 0; i < c.origins.size(); ++i) {
            EXPECT_FLOAT_EQ(origins[i].first, 10 + c.origins[i].first) << i;
            // Looser than the x check, since adding and removing the glyph height leaves a little
            // rounding in y.
            EXPECT_NEAR(origins[i].second, 27 + c.origins[i].second, 1e-4) << i;
        }
    }
}

TEST(BitmapFont, DrawingKeepsTheCallersStates) {
    for (const uint32_t drawFlags : {0u, CBitmapFont::kFiltered}) {
        SCOPED_TRACE(drawFlags);
        FontOnDevice f;
        gfx::RecordingDevice& device = f.device;
        // Each state set here differs from what the draw block applies, such as depth test on
        // against off and no culling against CullCCW. A state that was not restored would
        // therefore show up at the end.
        device.SetRenderState(RenderState::ZEnable, 1);
        device.SetRenderState(RenderState::AlphaBlendEnable, 0);
        device.SetRenderState(RenderState::CullMode, gfx::CullNone);
        device.SetTextureStageState(0, TextureStageState::MinFilter, gfx::TexFilterLinear);
        device.SetTextureStageState(0, TextureStageState::ColorOp, gfx::TopSelectArg1);
        device.SetTexture(0, nullptr);
        device.ClearCalls();

        ASSERT_EQ(f.font.DrawString(10, 27, kYellow, "SCORE:1234", drawFlags), gfx::kOk);
        const auto& calls = device.Calls();
        // Capture, apply, vertex shader, stream, at least one draw and the final apply make six,
        // so the last call cannot be one of the four checked by index.
        ASSERT_GE(calls.size(), 6u);
        // Capturing must come before the draw block is applied; the other way round, the font's
        // states would be saved as the caller's.
        EXPECT_EQ(std::get<call::CaptureStateBlock>(calls[0]).handle, f.font.savedStateBlock);
        EXPECT_EQ(std::get<call::ApplyStateBlock>(calls[1]).handle, f.font.drawStateBlock);
        EXPECT_EQ(std::get<call::SetVertexShader>(calls[2]).fvfOrHandle, 0x144u);
        const auto& stream = std::get<call::SetStreamSource>(calls[3]);
        EXPECT_EQ(stream.stream, 0u);
        EXPECT_EQ(stream.buffer, f.font.vertexBuffer.get());
        // Seven four-byte fields: x, y, z, rhw, colour, u and v.
        EXPECT_EQ(stream.stride, 28u);
        EXPECT_EQ(std::get<call::ApplyStateBlock>(calls.back()).handle, f.font.savedStateBlock);

        const auto draws = device.FindCalls(CallKind::DrawPrimitive);
        ASSERT_EQ(draws.size(), 1u);
        // The logged draw carries the states in force at that moment, which the device no longer
        // has once the caller's are restored.
        const auto& state = std::get<call::DrawPrimitive>(calls[draws[0]]).state;
        EXPECT_EQ(state.alphaBlendEnable, 1u);
        EXPECT_EQ(state.zEnable, 0u);
        EXPECT_EQ(state.texture0, f.font.texture.get());
        EXPECT_EQ(state.stream0, f.font.vertexBuffer.get());
        uint32_t filter = 0;
        // The filter while drawing was set after the draw block was applied.
        bool linearSet = false;
        // Looks only at calls before the draw. States set by applying a block are not logged one
        // by one, so a linear filter found here was set directly by DrawString.
        for (size_t i = 0; i < draws[0]; ++i)
            if (const auto* ts = std::get_if<call::SetTextureStageState>(&calls[i]))
                linearSet |= ts->state == TextureStageState::MagFilter && ts->value == gfx::TexFilterLinear;
        EXPECT_EQ(linearSet, drawFlags == CBitmapFont::kFiltered);

        uint32_t value = 0;
        // Read back from the device itself, to show that applying the saved block really returned
        // the caller's values.
        device.GetRenderState(RenderState::ZEnable, &value);
        EXPECT_EQ(value, 1u);
        device.GetRenderState(RenderState::AlphaBlendEnable, &value);
        EXPECT_EQ(value, 0u);
        device.GetRenderState(RenderState::CullMode, &value);
        EXPECT_EQ(value, gfx::CullNone);
        device.GetTextureStageState(0, TextureStageState::MinFilter, &filter);
        EXPECT_EQ(filter, gfx::TexFilterLinear);
        device.GetTextureStageState(0, TextureStageState::ColorOp, &value);
        EXPECT_EQ(value, gfx::TopSelectArg1);
        EXPECT_EQ(device.State().TextureAt(0), nullptr);
    }
}

TEST(BitmapFont, WithoutADeviceNothingIsDrawn) {
    // With no device, drawing and both setup steps fail, while the two release steps succeed with
    // nothing to release, so cleanup may be called at any stage.
    CBitmapFont font("Arial", 12, CBitmapFont::kBold);
    EXPECT_EQ(font.DrawString(0, 0, kYellow, "SCORE", 0), gfx::kFail);
    EXPECT_EQ(font.RestoreBuffers(), gfx::kFail);
    EXPECT_EQ(font.InitGlyphs(nullptr), gfx::kFail);
    EXPECT_EQ(font.InvalidateBuffers(), gfx::kOk);
    EXPECT_EQ(font.DeleteGlyphs(), gfx::kOk);

    // After the device is forgotten too.
    RecordingDevice device;
    ASSERT_EQ(font.InitGlyphs(&device), gfx::kOk);
    // DeleteGlyphs clears the device pointer, so the next DrawString fails before making a single
    // call. It also matters for the end of the scope: the font was declared first and so outlives
    // the device.
    font.DeleteGlyphs();
    device.ClearCalls();
    EXPECT_EQ(font.DrawString(0, 0, kYellow, "SCORE", 0), gfx::kFail);
    EXPECT_TRUE(device.Calls().empty());
}

TEST(BitmapFont, InitGlyphsAgainAfterAResetKeepsOnlyTheNewTexture) {
    RecordingDevice device;
    CBitmapFont font("Arial", 12, CBitmapFont::kBold);
    ASSERT_EQ(font.InitGlyphs(&device), gfx::kOk);
    // A weak pointer watches the first texture without owning it; a shared one would keep it alive
    // and the expiry check below could never pass.
    const std::weak_ptr<gfx::Texture> first = font.texture;
    ASSERT_EQ(font.RestoreBuffers(), gfx::kOk);
    font.InvalidateBuffers();
    // Called without DeleteGlyphs in between, so InitGlyphs itself has to let go of the old
    // texture when it stores the new one.
    ASSERT_EQ(font.InitGlyphs(&device), gfx::kOk);
    ASSERT_EQ(font.RestoreBuffers(), gfx::kOk);
    EXPECT_TRUE(first.expired());
    font.InvalidateBuffers();
    font.DeleteGlyphs();
}

}  // namespace
