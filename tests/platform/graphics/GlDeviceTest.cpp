// OpenGL device tests, on SDL's offscreen video driver unless another is chosen. The suites'
// names start with "Gl" so that sanitizer runs can treat them apart.

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstring>
#include <string>

#include "tests/platform/graphics/GlTestContext.h"
#include "platform/graphics/GlDevice.h"
#include "platform/graphics/MathUtil.h"

namespace gfx {
namespace {

struct Rgb {
    int r, g, b;
};

// Run with the context's clip control and with the shaders' own depth conversion.
class GlDeviceTest : public GlSuite<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override {
        GlDeviceOptions options;
        options.allowClipControl = GetParam();
        ASSERT_TRUE(CreateDevice(options, nullptr, &device_));
    }

    Rgb Pixel(int x, int y) {
        if (pixels_.empty()) device_->ReadBackBuffer(&pixels_);
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * 480 + x) * 4];
        return {p[0], p[1], p[2]};
    }
    void ExpectPixel(int x, int y, Rgb expected, int tolerance = 3) {
        const Rgb p = Pixel(x, y);
        EXPECT_NEAR(p.r, expected.r, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(p.g, expected.g, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(p.b, expected.b, tolerance) << "at " << x << "," << y;
    }
    void Refresh() { pixels_.clear(); }

    template <typename Vertex>
    std::shared_ptr<VertexBuffer> Buffer(const Vertex* vertices, size_t count, uint32_t fvf) {
        std::shared_ptr<VertexBuffer> vb;
        EXPECT_EQ(
            device_->CreateVertexBuffer(static_cast<uint32_t>(count * sizeof(Vertex)), 0, fvf, Pool::Managed, &vb),
            kOk);
        void* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices, count * sizeof(Vertex));
        vb->Unlock();
        return vb;
    }

    std::unique_ptr<GlDevice> device_;
    std::vector<uint8_t> pixels_;
};

// The game's standard quad, 4 x 4 and centred on the origin, as two clockwise triangles.
struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};
const LitVertex kQuad[6] = {
    {2, 0, 2, 0, 1, 0, 1, 0}, {2, 0, -2, 0, 1, 0, 1, 1},  {-2, 0, -2, 0, 1, 0, 0, 1},
    {2, 0, 2, 0, 1, 0, 1, 0}, {-2, 0, -2, 0, 1, 0, 0, 1}, {-2, 0, 2, 0, 1, 0, 0, 0},
};

void LookDownFromAbove(Device* device) {
    Matrix view, projection;
    const Vector3 eye{0, 10, 0}, at{0, 0, 0}, up{0, 0, 1};
    MatrixLookAtLH(&view, &eye, &at, &up);
    MatrixPerspectiveFovLH(&projection, 0.7853982f, 480.0f / 360.0f, 1.0f, 100.0f);
    device->SetTransform(TransformType::View, view);
    device->SetTransform(TransformType::Projection, projection);
}

TEST_P(GlDeviceTest, LitTexturedAlphaBlendedQuad) {
    // Left texels white at half alpha, right texels orange and opaque.
    std::shared_ptr<Texture> texture;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture), kOk);
    LockedRect rect;
    ASSERT_EQ(texture->LockRect(0, &rect, 0), kOk);
    for (int y = 0; y < 2; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + y * rect.pitch);
        row[0] = 0x80FFFFFF;
        row[1] = 0xFFFF8000;
    }
    texture->UnlockRect(0);
    auto vb = Buffer(kQuad, 6, 0x112);

    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // What an overlay leaves behind must not matter to the next frame.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 1, 1);
            glDisable(GL_BLEND);
            glUseProgram(0);
            glBindVertexArray(0);
            glBindTexture(GL_TEXTURE_2D, 0);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            Refresh();
        }
        device_->Clear(0xFF0000FF, 1.0f, 0);  // blue
        ASSERT_EQ(device_->BeginScene(), kOk);
        LookDownFromAbove(device_.get());
        device_->SetRenderState(RenderState::Ambient, 0x808080);
        device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device_->SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
        device_->SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
        Light light;
        light.type = LightType::Directional;
        light.diffuse = {1, 1, 1, 0};
        light.direction = {0, -1, 0};
        device_->SetLight(0, light);
        device_->LightEnable(0, true);
        Material material;
        material.diffuse = {0.6f, 0.4f, 0.2f, 1};
        material.ambient = {0.4f, 0.4f, 0.4f, 1};
        device_->SetMaterial(material);
        device_->SetTexture(0, texture.get());
        device_->SetVertexShader(0x112);
        device_->SetStreamSource(0, vb.get(), sizeof(LitVertex));
        device_->SetTransform(TransformType::World, Matrix::Identity());
        ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), kOk);
        // The same quad 0.9 in front of the eye, before the near plane (depth below 0): clipped.
        Matrix nearEye;
        MatrixTranslation(&nearEye, 0, 9.1f, 0);
        device_->SetTransform(TransformType::World, nearEye);
        ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), kOk);
        device_->EndScene();
        device_->Present();

        // lit = diffuse + ambient x 0.502 = (0.801, 0.601, 0.401)
        ExpectPixel(200, 180, {102, 77, 178});  // half-alpha white over blue
        ExpectPixel(280, 180, {204, 77, 0});    // opaque orange, modulated
        ExpectPixel(20, 20, {0, 0, 255});       // background
    }
}

TEST_P(GlDeviceTest, VertexColourIsTheDiffuseMaterialAndBackFacesAreCulled) {
    struct ColorVertex {
        float x, y, z, nx, ny, nz;
        Color diffuse;
    };
    ColorVertex front[6], back[6];
    for (int i = 0; i < 6; ++i) {
        front[i] = {kQuad[i].x, 0, kQuad[i].z, 0, 1, 0, 0xFFFFFF00};
        back[5 - i] = {kQuad[i].x + 10, 0, kQuad[i].z, 0, 1, 0, 0xFF00FFFF};  // cyan, reversed winding
    }
    auto vb = Buffer(front, 6, 0x52);
    auto reversed = Buffer(back, 6, 0x52);
    device_->Clear(0, 1.0f, 0);
    device_->BeginScene();
    LookDownFromAbove(device_.get());
    Light light;
    light.type = LightType::Directional;
    light.diffuse = {1, 1, 1, 0};
    light.direction = {0, -0.5f, 0.8660254f};  // 60 degrees off the normal: half the light
    device_->SetLight(0, light);
    device_->LightEnable(0, true);
    Material material;
    material.diffuse = {0, 0, 1, 1};  // replaced by the vertex colour
    device_->SetMaterial(material);
    device_->SetVertexShader(0x52);
    device_->SetStreamSource(0, vb.get(), sizeof(ColorVertex));
    ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), kOk);
    Matrix left;
    MatrixTranslation(&left, -10, 0, 0);
    device_->SetTransform(TransformType::World, left);
    device_->SetStreamSource(0, reversed.get(), sizeof(ColorVertex));
    ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), kOk);
    device_->EndScene();
    ExpectPixel(240, 180, {128, 128, 0});

    // The same reversed quad is drawn once culling is off.
    Refresh();
    device_->BeginScene();
    device_->SetRenderState(RenderState::CullMode, CullNone);
    device_->SetRenderState(RenderState::Lighting, 0);
    device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 2);
    device_->EndScene();
    ExpectPixel(240, 180, {0, 255, 255});
}

TEST_P(GlDeviceTest, PretransformedQuadCoversExactPixelsWithDepthAndAlphaTest) {
    struct ScreenVertex {
        float x, y, z, rhw;
        Color diffuse;
        float u, v;
    };
    // The font's quads: corners moved by -0.5 so that pixel (x, y) is the top-left one covered.
    auto quad = [](float x, float y, float w, float h, float z, Color c, ScreenVertex* out) {
        const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
        const ScreenVertex v[6] = {{l, b, z, 1, c, 0, 1}, {l, t, z, 1, c, 0, 0}, {r, b, z, 1, c, 1, 1},
                                   {r, t, z, 1, c, 1, 0}, {r, b, z, 1, c, 1, 1}, {l, t, z, 1, c, 0, 0}};
        std::memcpy(out, v, sizeof v);
    };
    ScreenVertex v[24];
    quad(10, 20, 20, 8, 0.5f, 0xFFFFFF00, v);          // yellow
    quad(100, 100, 20, 20, 0.5f, 0xFFFF0000, v + 6);   // red, nearer
    quad(110, 110, 20, 20, 0.7f, 0xFF00FF00, v + 12);  // green, farther, overlapping
    quad(200, 200, 20, 10, 0.5f, 0xFFFFFFFF, v + 18);  // textured: left half alpha 0
    const uint32_t fvf = FvfXyzRhw | FvfDiffuse | FvfTex1;
    auto vb = Buffer(v, 24, fvf);
    std::shared_ptr<Texture> glyphs;
    ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, Format::A4R4G4B4, Pool::Managed, &glyphs), kOk);
    LockedRect rect;
    glyphs->LockRect(0, &rect, 0);
    static_cast<uint16_t*>(rect.bits)[0] = 0x0FFF;
    static_cast<uint16_t*>(rect.bits)[1] = 0xFFFF;
    glyphs->UnlockRect(0);

    device_->Clear(0, 1.0f, 0);
    device_->BeginScene();
    device_->SetVertexShader(fvf);
    device_->SetStreamSource(0, vb.get(), sizeof(ScreenVertex));
    device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 6);
    device_->SetRenderState(RenderState::AlphaTestEnable, 1);
    device_->SetRenderState(RenderState::AlphaRef, 8);
    device_->SetRenderState(RenderState::AlphaFunc, CmpGreaterEqual);
    device_->SetTextureStageState(0, TextureStageState::AlphaOp, TopModulate);
    device_->SetTextureStageState(0, TextureStageState::AlphaArg2, TaDiffuse);
    device_->SetTexture(0, glyphs.get());
    device_->DrawPrimitive(PrimitiveType::TriangleList, 18, 2);
    device_->EndScene();

    ExpectPixel(10, 20, {255, 255, 0}, 0);
    ExpectPixel(29, 27, {255, 255, 0}, 0);
    for (const auto& [x, y] : {std::pair{9, 20}, std::pair{30, 27}, std::pair{29, 28}, std::pair{10, 19}}) {
        ExpectPixel(x, y, {0, 0, 0}, 0);
    }
    ExpectPixel(115, 115, {255, 0, 0}, 0);  // the nearer quad wins
    ExpectPixel(125, 125, {0, 255, 0}, 0);
    ExpectPixel(204, 204, {0, 0, 0}, 0);  // alpha 0 fails the test
    ExpectPixel(215, 204, {255, 255, 255}, 0);

    Refresh();
    device_->BeginScene();
    device_->SetTexture(0, nullptr);
    device_->SetRenderState(RenderState::ZEnable, 0);
    device_->DrawPrimitive(PrimitiveType::TriangleList, 12, 2);  // green again, without the depth test
    device_->EndScene();
    ExpectPixel(115, 115, {0, 255, 0}, 0);
}

TEST_P(GlDeviceTest, MorphShaderBlendsThreeStreams) {
    const char* source = R"(#version 330 core
layout(location = 0) in vec4 v0;
layout(location = 1) in vec4 v1;
layout(location = 2) in vec4 v2;
layout(location = 3) in vec4 v3;
uniform vec4 c[96];
out vec4 oD0;
void main() {
    vec4 p = vec4(c[2].x * v0.xyz + c[2].y * v1.xyz + c[2].z * v2.xyz, 1.0);
    gl_Position = vec4(dot(p, c[4]), dot(p, c[5]), dot(p, c[6]), dot(p, c[7]));
    oD0 = vec4(v3.rgb * c[21].rgb, c[21].a);
}
)";
    const uint32_t declaration[] = {VsdStream(0),   VsdRegFloat3(0), VsdRegColor(3),  VsdStream(1),   VsdRegFloat3(1),
                                    VsdRegColor(4), VsdStream(2),    VsdRegFloat3(2), VsdRegColor(5), kVsdEnd};
    uint32_t shader = 0;
    ASSERT_EQ(device_->CreateVertexShader(declaration, source, &shader, 0), kOk) << device_->LastShaderLog();

    // 28-byte vertices: position, then the four bytes the shader reads as a colour, then the rest.
    struct KeyVertex {
        float x, y, z;
        Color color;
        float ny, nz;
        Color diffuse;
    };
    auto key = [](float dx, float dy, Color c) {
        std::vector<KeyVertex> v = {{-0.2f + dx, -0.2f + dy, 0.5f, c, 0, 0, 0},
                                    {0.0f + dx, 0.2f + dy, 0.5f, c, 0, 0, 0},
                                    {0.2f + dx, -0.2f + dy, 0.5f, c, 0, 0, 0}};
        return v;
    };
    const auto k1 = key(-0.6f, 0, 0xFF20C040), k2 = key(0.6f, 0, 0xFF20C040), k3 = key(0, 0.6f, 0xFF20C040);
    auto b1 = Buffer(k1.data(), 3, 0), b2 = Buffer(k2.data(), 3, 0), b3 = Buffer(k3.data(), 3, 0);
    std::shared_ptr<IndexBuffer> ib;
    ASSERT_EQ(device_->CreateIndexBuffer(6, UsageWriteOnly, Format::Index16, Pool::Managed, &ib), kOk);
    void* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    const uint16_t indices[3] = {0, 1, 2};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();

    device_->Clear(0, 1.0f, 0);
    device_->BeginScene();
    device_->SetVertexShader(shader);
    device_->SetStreamSource(0, b1.get(), 28);
    device_->SetStreamSource(1, b2.get(), 28);
    device_->SetStreamSource(2, b3.get(), 28);
    const float weights[4] = {0.5f, 0.5f, 0, 0};
    const float white[4] = {1, 1, 1, 1};
    Matrix identity;
    device_->SetVertexShaderConstant(2, weights, 1);
    device_->SetVertexShaderConstant(4, &identity, 4);
    device_->SetVertexShaderConstant(21, white, 1);
    device_->SetIndices(ib.get(), 0);
    ASSERT_EQ(device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 1), kOk);
    device_->EndScene();

    ExpectPixel(240, 190, {0x20, 0xC0, 0x40});  // half-way between keys 1 and 2
    ExpectPixel(240 - 144, 190, {0, 0, 0});     // where key 1 alone would be
    ExpectPixel(240 + 144, 190, {0, 0, 0});

    // A draw reading past a stream is refused instead of reaching the GPU.
    std::shared_ptr<VertexBuffer> shortBuffer;
    device_->CreateVertexBuffer(28 * 2, 0, 0, Pool::Managed, &shortBuffer);
    device_->SetStreamSource(2, shortBuffer.get(), 28);
    device_->BeginScene();
    EXPECT_EQ(device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 1), kInvalidCall);
    device_->EndScene();

    EXPECT_EQ(device_->CreateVertexShader(declaration, "#version 330 core\nvoid main() { nonsense; }", &shader, 0),
              kFail);
    EXPECT_FALSE(device_->LastShaderLog().empty());
}

class RecordingTarget : public GlPresentTarget {
public:
    void GetViewport(int* x, int* y, int* w, int* h) override {
        *x = 0;
        *y = 0;
        *w = 64;
        *h = 48;
        events += "viewport ";
    }
    void DrawOverlay() override {
        // The back buffer has been stretched into the viewport of the window's framebuffer.
        GLint drawn = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
        uint8_t px[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        centre = {px[0], px[1], px[2]};
        events += drawn == 0 ? "overlay " : "overlay-elsewhere ";
    }
    void Swap() override { events += "swap"; }
    std::string events;
    Rgb centre{};
};

TEST_P(GlDeviceTest, PresentStretchesIntoTheTargetThenOverlayThenSwap) {
    RecordingTarget target;
    device_->SetPresentTarget(&target);
    device_->Clear(0xFFFF0000, 1.0f, 0);
    EXPECT_EQ(device_->Present(), kOk);
    EXPECT_EQ(target.events, "viewport overlay swap");
    EXPECT_EQ(target.centre.r, 255);
    EXPECT_EQ(target.centre.g, 0);
    device_->SetPresentTarget(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gl, GlDeviceTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ClipControl" : "ShaderDepth"; });

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

// Runs of draws that differ only in their world matrix or material (and the buffers they read)
// are merged; drawn with merging and without, the pictures are the same byte for byte. The
// scene: lit, textured, alpha-blended quads overlapping in draw order, each from a buffer of its
// own or from one shared mesh, 16- and 32-bit indices, plain draws, a buffer written between
// draws and one written again after the draw that read it.
class GlMergedDrawsTest : public GlSuite<> {
protected:
    struct Drawn {
        std::vector<uint8_t> pixels;
        uint64_t glDraws = 0;
    };

    static Drawn Draw(bool merge) {
        Drawn drawn;
        GlDeviceOptions options;
        options.mergeDraws = merge;
        options.mergeOnSoftware = merge;
        std::unique_ptr<GlDevice> device;
        EXPECT_TRUE(CreateDevice(options, nullptr, &device));
        if (!device) return drawn;
        Scene(*device);
        device->ReadBackBuffer(&drawn.pixels);
        drawn.glDraws = device->GlDrawCount();
        return drawn;
    }

    template <typename T>
    static std::shared_ptr<IndexBuffer> Indices(Device& device, Format format, const std::vector<uint32_t>& values) {
        std::shared_ptr<IndexBuffer> ib;
        EXPECT_EQ(
            device.CreateIndexBuffer(static_cast<uint32_t>(values.size() * sizeof(T)), 0, format, Pool::Managed, &ib),
            kOk);
        void* data = nullptr;
        ib->Lock(0, 0, &data, 0);
        for (size_t i = 0; i < values.size(); ++i) static_cast<T*>(data)[i] = static_cast<T>(values[i]);
        ib->Unlock();
        return ib;
    }

    static std::shared_ptr<VertexBuffer> Quads(Device& device, int count, float shift) {
        std::vector<LitVertex> v;
        for (int q = 0; q < count; ++q)
            for (int i : {0, 1, 2, 5})
                v.push_back({kQuad[i].x + shift * q, 0, kQuad[i].z, 0, 1, 0, kQuad[i].u, kQuad[i].v});
        std::shared_ptr<VertexBuffer> vb;
        EXPECT_EQ(device.CreateVertexBuffer(static_cast<uint32_t>(v.size() * sizeof(LitVertex)), 0, 0x112,
                                            Pool::Managed, &vb),
                  kOk);
        void* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, v.data(), v.size() * sizeof(LitVertex));
        vb->Unlock();
        return vb;
    }

    static void Scene(GlDevice& device) {
        std::shared_ptr<Texture> texture;
        ASSERT_EQ(device.CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture), kOk);
        LockedRect rect;
        ASSERT_EQ(texture->LockRect(0, &rect, 0), kOk);
        const uint32_t texels[4] = {0xC0FFFFFF, 0xFFFF8000, 0x8040FF40, 0xFF2020FF};
        for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(rect.bits) + y * rect.pitch, texels + 2 * y, 8);
        texture->UnlockRect(0);
        // One quad per buffer (two triangles from four vertices), and one mesh of three quads.
        const std::vector<uint32_t> quad = {0, 1, 2, 0, 2, 3};
        std::vector<std::shared_ptr<VertexBuffer>> own;
        for (int i = 0; i < 5; ++i) own.push_back(Quads(device, 1, 0));
        auto quad16 = Indices<uint16_t>(device, Format::Index16, quad);
        auto quad32 = Indices<uint32_t>(device, Format::Index32, quad);
        auto mesh = Quads(device, 3, 1.5f);
        auto mesh16 =
            Indices<uint16_t>(device, Format::Index16, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11});
        std::vector<LitVertex> list;
        for (int i = 0; i < 6; ++i) list.push_back(kQuad[i]);
        std::shared_ptr<VertexBuffer> plain;
        ASSERT_EQ(device.CreateVertexBuffer(6 * sizeof(LitVertex), 0, 0x112, Pool::Managed, &plain), kOk);

        device.Clear(0xFF202060, 1.0f, 0);
        ASSERT_EQ(device.BeginScene(), kOk);
        LookDownFromAbove(&device);
        device.SetRenderState(RenderState::Ambient, 0x404040);
        device.SetRenderState(RenderState::AlphaBlendEnable, 1);
        device.SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
        device.SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
        device.SetRenderState(RenderState::ZEnable, 0);
        Light light;
        light.type = LightType::Directional;
        light.diffuse = {1, 1, 1, 0};
        light.direction = {0.3f, -1, 0.2f};
        device.SetLight(0, light);
        device.LightEnable(0, true);
        device.SetTexture(0, texture.get());
        device.SetVertexShader(0x112);
        Material material;
        material.diffuse = {0.9f, 0.7f, 0.5f, 0.8f};
        material.ambient = {0.5f, 0.5f, 0.5f, 1};
        device.SetMaterial(material);
        auto place = [&device](float x, float z, float turn) {
            Matrix world, spin;
            MatrixRotationY(&spin, turn);
            MatrixTranslation(&world, x, 0, z);
            MatrixMultiply(&world, &spin, &world);
            device.SetTransform(TransformType::World, world);
        };
        // Overlapping quads, each from its own buffer, 16- then 32-bit indices: the world varies.
        for (int i = 0; i < 5; ++i) {
            place(-4.0f + 1.3f * i, -1.0f + 0.4f * i, 0.3f * i);
            device.SetStreamSource(0, own[i].get(), sizeof(LitVertex));
            device.SetIndices(i < 3 ? quad16.get() : quad32.get(), 0);
            ASSERT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kOk);
        }
        // The mesh's three quads in three materials: the material varies, one buffer.
        place(-2, 2, 0.1f);
        device.SetStreamSource(0, mesh.get(), sizeof(LitVertex));
        device.SetIndices(mesh16.get(), 0);
        for (int part = 0; part < 3; ++part) {
            Material m = material;
            m.diffuse = {0.3f * part, 1 - 0.3f * part, 0.5f, 0.5f + 0.2f * part};
            device.SetMaterial(m);
            ASSERT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 12, 6 * part, 2), kOk);
        }
        device.SetMaterial(material);
        // Plain draws of a list written between them, then written again after the last.
        for (int i = 0; i < 3; ++i) {
            for (LitVertex& v : list) v.z += 0.7f;
            void* data = nullptr;
            plain->Lock(0, 0, &data, 0);
            std::memcpy(data, list.data(), sizeof(LitVertex) * list.size());
            plain->Unlock();
            place(3, -2, -0.2f * i);
            device.SetStreamSource(0, plain.get(), sizeof(LitVertex));
            ASSERT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 2), kOk);
            place(3.5f, -2, 0.2f * i);
            ASSERT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 2), kOk);
        }
        void* data = nullptr;
        plain->Lock(0, 0, &data, 0);
        std::memset(data, 0, sizeof(LitVertex) * list.size());
        plain->Unlock();
        device.EndScene();
        device.Present();
    }
};

TEST_F(GlMergedDrawsTest, MergedDrawsGiveTheSamePicture) {
    const Drawn merged = Draw(true), separate = Draw(false);
    ASSERT_EQ(merged.pixels.size(), 480u * 360u * 4u);
    EXPECT_TRUE(merged.pixels == separate.pixels);
    EXPECT_EQ(separate.glDraws, 14u);
    EXPECT_LT(merged.glDraws, separate.glDraws) << "nothing was merged";
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

// Draws wholly outside the view volume are left out; drawn so (and merged) and with every draw
// sent on its own, the pictures are the same byte for byte, and only the draws GL would clip
// whole are left out.
// Run with the context's clip control and with the shaders' own depth conversion.
class GlCulledDrawsTest : public GlSuite<::testing::TestWithParam<bool>> {
protected:
    struct ColourVertex {
        float x, y, z;
        uint32_t colour;
    };
    static constexpr uint32_t kFvf = 0x42;  // position and colour

    struct Drawn {
        std::vector<uint8_t> pixels;
        uint64_t dropped = 0;
    };

    Drawn Draw(bool cull) {
        Drawn drawn;
        GlDeviceOptions options;
        options.allowClipControl = GetParam();
        options.cullDraws = cull;
        options.mergeDraws = options.mergeOnSoftware = cull;  // the reference draws every draw on its own
        std::unique_ptr<GlDevice> device;
        EXPECT_TRUE(CreateDevice(options, nullptr, &device));
        if (!device) return drawn;
        Scene(*device);
        device->ReadBackBuffer(&drawn.pixels);
        drawn.dropped = device->DroppedDrawCount();
        return drawn;
    }

    // A square of side 2 * half in the plane y = 0 (two clockwise triangles from four vertices).
    static void AddSquare(std::vector<ColourVertex>* v, float x, float z, float half, uint32_t colour) {
        v->push_back({x + half, 0, z + half, colour});
        v->push_back({x + half, 0, z - half, colour});
        v->push_back({x - half, 0, z - half, colour});
        v->push_back({x - half, 0, z + half, colour});
    }

    static std::shared_ptr<VertexBuffer> Vertices(Device& device, const std::vector<ColourVertex>& v) {
        std::shared_ptr<VertexBuffer> vb;
        EXPECT_EQ(device.CreateVertexBuffer(static_cast<uint32_t>(v.size() * sizeof(ColourVertex)), 0, kFvf,
                                            Pool::Managed, &vb),
                  kOk);
        Write(vb.get(), v);
        return vb;
    }

    static void Write(VertexBuffer* vb, const std::vector<ColourVertex>& v) {
        void* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, v.data(), v.size() * sizeof(ColourVertex));
        vb->Unlock();
    }

    static void Scene(GlDevice& device) {
        // Looking down from y = 10 (near plane 1, far 100): at y = 0 the view reaches about
        // 5.52 either side in x and 4.14 in z; a pixel there is about 0.023 wide.
        std::vector<uint16_t> squares;
        for (uint16_t q = 0; q < 4; ++q) {
            for (uint16_t i : {0, 1, 2, 0, 2, 3}) squares.push_back(static_cast<uint16_t>(4 * q + i));
        }
        std::shared_ptr<IndexBuffer> ib;
        ASSERT_EQ(
            device.CreateIndexBuffer(static_cast<uint32_t>(squares.size() * 2), 0, Format::Index16, Pool::Managed, &ib),
            kOk);
        void* data = nullptr;
        ib->Lock(0, 0, &data, 0);
        std::memcpy(data, squares.data(), squares.size() * 2);
        ib->Unlock();

        std::vector<ColourVertex> v;
        AddSquare(&v, 0, 0, 1, 0xFFFF0000);      // 0: in the middle
        AddSquare(&v, 7.6f, 0, 2, 0xFF00FF00);   // 1: beyond the right edge (5.6 .. 9.6)
        AddSquare(&v, 7.45f, 1, 2, 0xFF0000FF);  // 2: reaching a few pixels in (5.45 .. 9.45)
        AddSquare(&v, 0, 0, 40, 0x40FFFF00);     // 3: around the whole view, beyond every edge
        auto flat = Vertices(device, v);
        std::vector<ColourVertex> other;
        AddSquare(&other, -2, 2, 1, 0xFFFF00FF);
        auto rewritten = Vertices(device, other);

        device.Clear(0xFF202060, 1.0f, 0);
        ASSERT_EQ(device.BeginScene(), kOk);
        LookDownFromAbove(&device);
        device.SetRenderState(RenderState::Lighting, 0);
        device.SetRenderState(RenderState::CullMode, CullNone);
        device.SetRenderState(RenderState::ZEnable, 0);  // clipping is all that hides a draw
        device.SetRenderState(RenderState::AlphaBlendEnable, 1);
        device.SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
        device.SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
        device.SetVertexShader(kFvf);
        device.SetIndices(ib.get(), 0);
        auto at = [&device](float x, float y, float z, float tilt) {
            Matrix world, turn;
            MatrixRotationX(&turn, tilt);
            MatrixTranslation(&world, x, y, z);
            MatrixMultiply(&world, &turn, &world);
            device.SetTransform(TransformType::World, world);
        };
        device.SetStreamSource(0, flat.get(), sizeof(ColourVertex));
        // Each square of the buffer on its own, then all four in one draw (reaching in).
        for (uint32_t q = 0; q < 4; ++q) {
            at(0, 0, 0, 0);
            ASSERT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 16, 6 * q, 2), kOk);
        }
        at(0, 0, 0.5f, 0);
        ASSERT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 16, 0, 8), kOk);
        // The middle square moved out: beyond the left, top and bottom edges.
        const float moved[3][2] = {{-7.6f, 0}, {0, 5.2f}, {0, -5.2f}};
        for (const auto& p : moved) {
            at(p[0], 0, p[1], 0);
            ASSERT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kOk);
        }
        // Above the eye, between the eye and the near plane, beyond the far plane, and tipped so
        // that it reaches from behind the eye to beyond the near plane.
        for (float y : {12.0f, 9.5f, -95.0f}) {
            at(0, y, 0, 0);
            ASSERT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kOk);
        }
        at(0.5f, 9.2f, 0, 1.0f);
        ASSERT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kOk);
        // Written again after its draw: the draw still shows what it saw.
        at(0, 0, 0, 0);
        device.SetStreamSource(0, rewritten.get(), sizeof(ColourVertex));
        ASSERT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kOk);
        other.clear();
        AddSquare(&other, 30, 0, 1, 0xFFFFFFFF);  // far outside the view
        Write(rewritten.get(), other);
        device.EndScene();
        device.Present();
    }
};

TEST_P(GlCulledDrawsTest, OnlyDrawsGlClipsWholeAreLeftOut) {
    const Drawn culled = Draw(true), all = Draw(false);
    ASSERT_EQ(culled.pixels.size(), 480u * 360u * 4u);
    EXPECT_TRUE(culled.pixels == all.pixels);
    EXPECT_EQ(all.dropped, 0u);
    // Beyond the right edge; moved beyond the left, top and bottom; above the eye, before the
    // near plane and beyond the far one.
    EXPECT_EQ(culled.dropped, 7u);
}

INSTANTIATE_TEST_SUITE_P(Gl, GlCulledDrawsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ClipControl" : "ShaderDepth";
                         });

}  // namespace
}  // namespace gfx
