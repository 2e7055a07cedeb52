/*
 * Rasterises the printable characters into one texture and draws strings from it as screen-space
 * quads. InitGlyphs comes first and sets the device, the texture and the glyph coordinates;
 * RestoreBuffers then builds the vertex buffer and two state blocks on top of them. DrawString
 * needs both steps before anything appears, and puts the recorded render states back when it is
 * done. InvalidateBuffers undoes RestoreBuffers and has to run before DeleteGlyphs, which forgets
 * the device.
 */
#include "text/BitmapFont.h"

#include <cstring>

#include "platform/glyphs/GlyphRasterizer.h"

namespace {

constexpr int kDotsPerInch = 96;
// Given to each text vertex; it matters when kDepthTest switches depth testing on.
constexpr float kDepth = 0.9f;
// More vertices than this in the buffer and the batch is drawn: 50 characters a draw.
constexpr uint32_t kFlushVertices = 294;

}  // namespace

CBitmapFont::CBitmapFont(const char* name, uint32_t height, uint32_t flags) : fontHeight(height), fontFlags(flags) {
    // Clearing the array first guarantees the terminator, because strncpy adds none when the name
    // fills its limit. A null name stays an empty string.
    std::memset(fontName, 0, sizeof(fontName));
    if (name) std::strncpy(fontName, name, sizeof(fontName) - 1);
}

CBitmapFont::~CBitmapFont() {
    // The state blocks are deleted through the device, so this must come before DeleteGlyphs sets
    // it to null. The device is not owned and must still exist if blocks are left.
    InvalidateBuffers();
    DeleteGlyphs();
}

int CBitmapFont::PixelHeight(uint32_t points, float scale) {
    const int64_t dpi = static_cast<int64_t>(kDotsPerInch * scale);
    // There are 72 points to an inch, and adding 36 rounds to the nearest pixel: 11 points at
    // scale 1 give (1056 + 36) / 72 = 15, where plain division would give 14.
    return static_cast<int>((static_cast<int64_t>(points) * dpi + 36) / 72);
}

gfx::Result CBitmapFont::InitGlyphs(gfx::Device* newDevice) {
    if (!newDevice) return gfx::kFail;
    device = newDevice;

    // The limits belong to the smaller size: 20 points still use 256 texels a side, and 40 points
    // use 512.
    const uint32_t wanted = fontHeight > 40 ? 1024 : fontHeight > 20 ? 512 : 256;
    texWidth = texHeight = wanted;
    textScale = 1.0f;
    gfx::Caps caps;
    device->GetDeviceCaps(&caps);
    // A smaller texture gets a proportionally smaller font, and DrawString divides by textScale to
    // undo it. With 1024 wanted and 512 allowed the scale is 0.5: a 48-point font is rasterised 32
    // pixels high instead of 64 and drawn at double size.
    if (texWidth > caps.maxTextureWidth) {
        textScale = static_cast<float>(caps.maxTextureWidth) / static_cast<float>(texWidth);
        texWidth = texHeight = caps.maxTextureWidth;
    }

    std::shared_ptr<gfx::Texture> created;
    const gfx::Result createResult =
        device->CreateTexture(texWidth, texHeight, 1, 0, gfx::Format::A4R4G4B4, gfx::Pool::Managed, &created);
    if (gfx::Failed(createResult)) return createResult;
    texture = std::move(created);

    const auto font = glyphs::Font::Create(fontName, PixelHeight(fontHeight, textScale), (fontFlags & kBold) != 0,
                                           (fontFlags & kItalic) != 0);
    if (!font) return gfx::kFail;

    glyphs::Bitmap bitmap(texWidth, texHeight);
    int x = 0;
    int y = 0;
    for (int c = 32; c < 127; ++c) {
        const glyphs::CharSize size = font->Measure(static_cast<char>(c));
        // Starts a new row when the glyph and its one-pixel gap would cross the right edge. In a
        // 256-texel row at x = 250, a glyph 5 wide still fits (256), one 6 wide wraps (257). The
        // gap keeps filtering from picking up the neighbouring glyph.
        if (static_cast<int64_t>(x) + size.cx + 1 > texWidth) {
            x = 0;
            y += size.cy + 1;
        }
        font->Draw(bitmap, x, y, static_cast<char>(c));
        float* coords = glyphCoords[c - 32];
        // Stored as fractions for use as texture coordinates; DrawString multiplies by the texture
        // size to get the glyph's size back. At x = 64 in a 256-texel texture, a glyph 8 wide runs
        // from 0.25 to 0.28125.
        coords[0] = static_cast<float>(x) / static_cast<float>(texWidth);
        coords[1] = static_cast<float>(y) / static_cast<float>(texHeight);
        coords[2] = static_cast<float>(x + size.cx) / static_cast<float>(texWidth);
        coords[3] = static_cast<float>(y + size.cy) / static_cast<float>(texHeight);
        x += size.cx + 1;
    }

    gfx::LockedRect locked;
    const gfx::Result lockResult = texture->LockRect(0, &locked, 0);
    if (gfx::Failed(lockResult)) return lockResult;
    if (locked.bits) {
        for (uint32_t row = 0; row < texHeight; ++row) {
            // Rows are stepped by the pitch in bytes, which may be larger than two bytes times the
            // width.
            auto* dst = reinterpret_cast<uint16_t*>(static_cast<unsigned char*>(locked.bits) +
                                                    static_cast<std::ptrdiff_t>(row) * locked.pitch);
            for (uint32_t col = 0; col < texWidth; ++col) dst[col] = TexelFromPixel(bitmap.At(col, row));
        }
    }
    texture->UnlockRect(0);
    return gfx::kOk;
}

// Lists the states text drawing changes. RestoreBuffers runs it for both blocks, so the saved
// block covers the same states as the draw block; a state added here is saved and restored as
// well. The texture must already exist, as its pointer is recorded.
void CBitmapFont::RecordStates() {
    using gfx::RenderState;
    using gfx::TextureStageState;
    device->SetTexture(0, texture.get());
    device->SetRenderState(RenderState::ZEnable, (fontFlags & kDepthTest) ? 1u : 0u);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, gfx::BlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, gfx::BlendInvSrcAlpha);
    // Drops texels with no coverage, whose alpha is 0. The faintest stored coverage, 1 of 15, is
    // 17 of 255 and still passes with an opaque colour.
    device->SetRenderState(RenderState::AlphaTestEnable, 1);
    device->SetRenderState(RenderState::AlphaRef, 0x08);
    device->SetRenderState(RenderState::AlphaFunc, gfx::CmpGreaterEqual);
    device->SetRenderState(RenderState::FillMode, gfx::FillSolid);
    // Counter-clockwise triangles are culled, so the quads in DrawString must be wound clockwise
    // on screen.
    device->SetRenderState(RenderState::CullMode, gfx::CullCCW);
    device->SetRenderState(RenderState::StencilEnable, 0);
    device->SetRenderState(RenderState::Clipping, 1);
    device->SetRenderState(RenderState::EdgeAntialias, 0);
    device->SetRenderState(RenderState::ClipPlaneEnable, 0);
    device->SetRenderState(RenderState::VertexBlend, 0);
    device->SetRenderState(RenderState::IndexedVertexBlendEnable, 0);
    device->SetRenderState(RenderState::FogEnable, 0);
    // Covered texels are white, so the product is the text colour; in the alpha stage coverage is
    // multiplied by the colour's alpha.
    device->SetTextureStageState(0, TextureStageState::ColorOp, gfx::TopModulate);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TaDiffuse);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, gfx::TopModulate);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::TaTexture);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, gfx::TaDiffuse);
    device->SetTextureStageState(0, TextureStageState::MinFilter, gfx::TexFilterPoint);
    device->SetTextureStageState(0, TextureStageState::MagFilter, gfx::TexFilterPoint);
    device->SetTextureStageState(0, TextureStageState::MipFilter, gfx::TexFilterNone);
    device->SetTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    device->SetTextureStageState(0, TextureStageState::TextureTransformFlags, 0);
    // Ends the texture stages here, so a second texture left by the scene does not tint the text.
    device->SetTextureStageState(1, TextureStageState::ColorOp, gfx::TopDisable);
    device->SetTextureStageState(1, TextureStageState::AlphaOp, gfx::TopDisable);
}

gfx::Result CBitmapFont::RestoreBuffers() {
    if (!device) return gfx::kFail;
    std::shared_ptr<gfx::VertexBuffer> buffer;
    const gfx::Result result = device->CreateVertexBuffer(
        kMaxVertices * kVertexSize, gfx::UsageWriteOnly | gfx::UsageDynamic, 0, gfx::Pool::Default, &buffer);
    if (gfx::Failed(result)) return result;
    vertexBuffer = std::move(buffer);
    // The handles are overwritten, so InvalidateBuffers has to run before this method is called
    // again.
    for (uint32_t* block : {&savedStateBlock, &drawStateBlock}) {
        device->BeginStateBlock();
        RecordStates();
        device->EndStateBlock(block);
    }
    return gfx::kOk;
}

gfx::Result CBitmapFont::InvalidateBuffers() {
    vertexBuffer.reset();
    if (device) {
        if (savedStateBlock) device->DeleteStateBlock(savedStateBlock);
        if (drawStateBlock) device->DeleteStateBlock(drawStateBlock);
    }
    // Zero stands for no block, which lets the destructor call this again after an explicit call.
    savedStateBlock = 0;
    drawStateBlock = 0;
    return gfx::kOk;
}

gfx::Result CBitmapFont::DeleteGlyphs() {
    texture.reset();
    // From here DrawString and RestoreBuffers return kFail until InitGlyphs runs again.
    device = nullptr;
    return gfx::kOk;
}

gfx::Result CBitmapFont::DrawString(float x, float y, gfx::Color color, const char* text, uint32_t flags) {
    if (!device) return gfx::kFail;

    // Captures the scene's current values for the recorded states. The vertex shader and stream
    // source set below are not among them and stay changed after the return.
    device->CaptureStateBlock(savedStateBlock);
    device->ApplyStateBlock(drawStateBlock);
    device->SetVertexShader(kVertexFvf);
    device->SetStreamSource(0, vertexBuffer.get(), kVertexSize);
    // Must follow ApplyStateBlock, which would set point filtering again.
    if (flags & kFiltered) {
        device->SetTextureStageState(0, gfx::TextureStageState::MinFilter, gfx::TexFilterLinear);
        device->SetTextureStageState(0, gfx::TextureStageState::MagFilter, gfx::TexFilterLinear);
    }

    // Without a buffer to write into (not restored, or the lock failed) nothing is drawn.
    Vertex* vertices = nullptr;
    if (vertexBuffer) {
        void* data = nullptr;
        if (gfx::Succeeded(vertexBuffer->Lock(0, 0, &data, gfx::LockDiscard))) vertices = static_cast<Vertex*>(data);
    }
    if (vertices && text) {
        const float startX = x;
        Vertex* v = vertices;
        uint32_t triangles = 0;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            const unsigned char c = *p;
            if (c == '\n') {
                x = startX;
                y += (glyphCoords[0][3] - glyphCoords[0][1]) * static_cast<float>(texHeight);
                continue;
            }
            // Other control characters and bytes above 126 are skipped without moving x.
            if (c < 32 || c > 126) continue;
            const float* g = glyphCoords[c - 32];
            const float tx1 = g[0], ty1 = g[1], tx2 = g[2], ty2 = g[3];
            const float w = (tx2 - tx1) * static_cast<float>(texWidth) / textScale;
            const float h = (ty2 - ty1) * static_cast<float>(texHeight) / textScale;
            // A space has no quad and just advances x.
            if (c != ' ') {
                // Screen-space vertices address pixel centres at whole coordinates; the half-pixel
                // shift lines texels up with pixels, so glyphs stay sharp.
                const auto put = [&](float px, float py, float u, float tv) {
                    *v++ = Vertex{px - 0.5f, py - 0.5f, kDepth, 1.0f, color, u, tv};
                };
                // Both triangles run clockwise: bottom left, top left, bottom right, then top
                // right, bottom right, top left.
                put(x, y + h, tx1, ty2);
                put(x, y, tx1, ty1);
                put(x + w, y + h, tx2, ty2);
                put(x + w, y, tx2, ty1);
                put(x + w, y + h, tx2, ty2);
                put(x, y, tx1, ty1);
                triangles += 2;
                // The 49th character brings 294 vertices, which is not over the limit; the 50th
                // brings 300, exactly the buffer's capacity, and forces the draw before another
                // could overflow it.
                if (triangles * 3 > kFlushVertices) {
                    vertexBuffer->Unlock();
                    device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, triangles);
                    void* data = nullptr;
                    vertices = nullptr;
                    // Discarding lets the pending draw keep its old data, and the new address may
                    // differ, so writing restarts from it. If the lock fails, vertices stays null
                    // and the closing Unlock is skipped.
                    if (gfx::Succeeded(vertexBuffer->Lock(0, 0, &data, gfx::LockDiscard)))
                        vertices = static_cast<Vertex*>(data);
                    triangles = 0;
                    if (!vertices) break;
                    v = vertices;
                }
            }
            x += w;
        }
        if (vertices) {
            vertexBuffer->Unlock();
            // Nothing is left to draw when the last character had just triggered a flush, or when
            // the text had no visible ones.
            if (triangles > 0) device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, triangles);
        }
    } else if (vertices) {
        // A null text still has to release the lock taken above.
        vertexBuffer->Unlock();
    }

    device->ApplyStateBlock(savedStateBlock);
    return gfx::kOk;
}
