// One frame's worth of device calls, shaped like the game's rendering pass: a star field of
// textured quads, mesh subsets with materials, a few head-up quads and a line of text through
// state blocks and a dynamic vertex buffer. Measured on the recording device and, when a GL
// context can be made, on the OpenGL device offscreen.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/GlContext.h"
#include "platform/graphics/GlDevice.h"
#include "platform/graphics/MathUtil.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/RecordingDevice.h"

namespace {

using namespace gfx;

// The first kStars meshes are drawn without a SetMaterial call and the other kMeshes each with
// one, 220 subset draws in a frame.
constexpr int kStars = 160;
constexpr int kMeshes = 60;
constexpr int kTextChars = 12;

// Copied into the mesh buffers as raw bytes, so the order and size of the fields must match the
// FVF code given to Mesh::CreateFvf.
struct SpriteVertex {
    float x, y, z, nx, ny, nz;
    Color diffuse;
    float u, v;
};

// Positions are already in screen pixels (rhw is 1), so the view and projection do not move the
// text. The layout must match the FVF flags set in Frame().
struct ScreenVertex {
    float x, y, z, rhw;
    Color diffuse;
    float u, v;
};

// The constructor creates every resource and sets the camera and light once; Frame() then only
// issues per-frame calls and relies on that state staying set. The device is not owned and must
// outlive the scene.
class FrameScene {
public:
    explicit FrameScene(Device* device) : device_(device) {
        device->CreateTexture(64, 64, 1, 0, Format::A8R3G3B2, Pool::Managed, &texture_);
        device->CreateTexture(256, 256, 1, 0, Format::A4R4G4B4, Pool::Managed, &glyphs_);
        // A flat 1.2 by 1.2 quad in the x-z plane, its normals pointing up towards the light and
        // the camera.
        const SpriteVertex quad[4] = {{1.2f, 0, 0, 0, 1, 0, 0xFFFFFFFF, 1, 1},
                                      {1.2f, 0, 1.2f, 0, 1, 0, 0xFFFFFFFF, 1, 0},
                                      {0, 0, 0, 0, 1, 0, 0xFFFFFFFF, 0, 1},
                                      {0, 0, 1.2f, 0, 1, 0, 0xFFFFFFFF, 0, 0}};
        const uint16_t indices[6] = {1, 0, 2, 1, 2, 3};
        for (int i = 0; i < kStars + kMeshes; ++i) {
            std::shared_ptr<Mesh> mesh;
            Mesh::CreateFvf(2, 6, kMeshManaged, 0x152, device, &mesh);
            void* data = nullptr;
            mesh->LockVertexBuffer(0, &data);
            std::memcpy(data, quad, sizeof quad);
            mesh->UnlockVertexBuffer();
            mesh->LockIndexBuffer(0, &data);
            std::memcpy(data, indices, sizeof indices);
            mesh->UnlockIndexBuffer();
            mesh->OptimizeInplace(kMeshOptAttrSort);
            Matrix m;
            // The two remainders spread the quads over x -18 to 17 and z -16 to 15: i = 40 gives x
            // = 4 - 18 = -14 and z = 8 - 16 = -8. They repeat together only after 288 steps, so no
            // two of the 220 share a place.
            MatrixTranslation(&m, static_cast<float>(i % 36) - 18.0f, -1.0f, static_cast<float>(i % 32) - 16.0f);
            meshes_.push_back(mesh);
            placements_.push_back(m);
        }
        device->CreateVertexBuffer(8400, UsageWriteOnly | UsageDynamic, 0, Pool::Default, &text_);
        // Both blocks record the same set of states. drawBlock_ keeps these values for the text,
        // while savedBlock_ needs only the list of states, since Frame() captures their current
        // values into it before each use.
        for (uint32_t* block : {&savedBlock_, &drawBlock_}) {
            device->BeginStateBlock();
            device->SetTexture(0, glyphs_.get());
            device->SetRenderState(RenderState::ZEnable, 0);
            device->SetRenderState(RenderState::AlphaTestEnable, 1);
            device->SetRenderState(RenderState::AlphaRef, 8);
            device->SetRenderState(RenderState::AlphaFunc, CmpGreaterEqual);
            device->SetTextureStageState(0, TextureStageState::AlphaOp, TopModulate);
            device->SetTextureStageState(0, TextureStageState::MinFilter, TexFilterPoint);
            device->SetTextureStageState(0, TextureStageState::MagFilter, TexFilterPoint);
            device->EndStateBlock(block);
        }
        Matrix view, projection;
        // The line of sight is nearly vertical, so the up vector leans towards +z to keep clear of
        // being parallel to it.
        const Vector3 eye{0, 30, -6.5f}, at{0, 0, -1.5f}, up{0, 0.8f, 0.2f};
        MatrixLookAtLH(&view, &eye, &at, &up);
        MatrixPerspectiveFovLH(&projection, 0.7853982f, 480.0f / 360.0f, 1.0f, 100.0f);
        device->SetTransform(TransformType::View, view);
        device->SetTransform(TransformType::Projection, projection);
        Light light;
        light.type = LightType::Directional;
        light.diffuse = {1, 1, 1, 0};
        light.direction = {0, -1, 0};
        device->SetLight(0, light);
        device->LightEnable(0, true);
    }

    void Frame() {
        Device* d = device_;
        d->Clear(0, 1.0f, 0);
        d->BeginScene();
        d->SetRenderState(RenderState::AlphaBlendEnable, 1);
        d->SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
        d->SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
        d->SetRenderState(RenderState::ZEnable, 1);
        d->SetRenderState(RenderState::Ambient, 0xFFFFFFFF);
        Material material;
        material.diffuse = material.ambient = {1, 1, 1, 1};
        // The blend and stage states are sent again for each mesh with unchanged values, so the
        // cost of redundant calls is part of the measurement.
        for (size_t i = 0; i < meshes_.size(); ++i) {
            d->SetTransform(TransformType::World, placements_[i]);
            d->SetRenderState(RenderState::AlphaBlendEnable, 1);
            d->SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
            d->SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
            d->SetTextureStageState(0, TextureStageState::ColorArg1, TaTexture);
            d->SetTextureStageState(0, TextureStageState::ColorArg2, TaDiffuse);
            d->SetTextureStageState(0, TextureStageState::ColorOp, TopModulate);
            if (i >= kStars) d->SetMaterial(material);
            d->SetTexture(0, texture_.get());
            meshes_[i]->DrawSubset(0);
        }
        // A line of text.
        d->CaptureStateBlock(savedBlock_);
        // Must follow the capture: applied earlier, the text's own states would be saved and later
        // restored as if they were the meshes' states.
        d->ApplyStateBlock(drawBlock_);
        d->SetVertexShader(FvfXyzRhw | FvfDiffuse | FvfTex1);
        d->SetStreamSource(0, text_.get(), sizeof(ScreenVertex));
        void* data = nullptr;
        // Discarding the old contents lets the driver hand out fresh memory instead of waiting for
        // a draw that still reads the last frame's text.
        text_->Lock(0, 0, &data, LockDiscard);
        auto* v = static_cast<ScreenVertex*>(data);
        for (int c = 0; c < kTextChars; ++c) {
            // Each character is 8 pixels wide and 12 high, side by side: the first starts at x =
            // 10, the twelfth at 98.
            const float x = 10.0f + 8.0f * static_cast<float>(c), y = 27.0f;
            const ScreenVertex q[6] = {
                {x, y + 12, 0.9f, 1, 0xFFFFFF00, 0, 1},     {x, y, 0.9f, 1, 0xFFFFFF00, 0, 0},
                {x + 8, y + 12, 0.9f, 1, 0xFFFFFF00, 1, 1}, {x + 8, y, 0.9f, 1, 0xFFFFFF00, 1, 0},
                {x + 8, y + 12, 0.9f, 1, 0xFFFFFF00, 1, 1}, {x, y, 0.9f, 1, 0xFFFFFF00, 0, 0}};
            std::memcpy(v + 6 * c, q, sizeof q);
        }
        text_->Unlock();
        // Two triangles per character make 24, which use the 72 vertices written above.
        d->DrawPrimitive(PrimitiveType::TriangleList, 0, 2 * kTextChars);
        // Puts back what the text changed; depth testing, for one, returns from 0 to the 1 set for
        // the meshes.
        d->ApplyStateBlock(savedBlock_);
        d->EndScene();
        d->Present();
    }

private:
    Device* device_;
    std::shared_ptr<Texture> texture_, glyphs_;
    std::vector<std::shared_ptr<Mesh>> meshes_;
    // placements_[i] is the world matrix of meshes_[i]; the two grow together.
    std::vector<Matrix> placements_;
    std::shared_ptr<VertexBuffer> text_;
    uint32_t savedBlock_ = 0, drawBlock_ = 0;
};

// The scene is built outside the timed loop and issues no draws while being built, so dividing the
// draw total by the iterations gives the draws of one frame.
void BM_RecordingDeviceFrame(benchmark::State& state) {
    RecordingDeviceOptions options;
    options.mode = static_cast<RecordMode>(state.range(0));
    RecordingDevice device(options);
    FrameScene scene(&device);
    for (auto _ : state) scene.Frame();
    state.counters["draws/frame"] =
        static_cast<double>(device.Stats().drawCalls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RecordingDeviceFrame)
    ->Arg(static_cast<int>(RecordMode::ClearEachFrame))
    ->Arg(static_cast<int>(RecordMode::Off));

// Skips, with the reason, when no context or device can be made. Context, device and scene are
// declared in that order so that they are destroyed in reverse, the scene while its device still
// exists.
void BM_GlDeviceFrame(benchmark::State& state) {
    // The final 0 keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    auto context = GlContext::Create(&error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<GlDevice> device;
    if (Failed(GlDevice::Create(GlDeviceOptions{}, nullptr, &device, &error))) {
        state.SkipWithError(error.c_str());
        return;
    }
    FrameScene scene(device.get());
    scene.Frame();  // the driver builds its shader variants on the first frame
    // Waits for the warm-up frame to complete, so that none of its work falls into the first timed
    // iteration.
    glFinish();
    for (auto _ : state) {
        scene.Frame();
        // GL calls may return before the work is done; waiting here makes the time cover the
        // drawing as well as the submission.
        glFinish();
    }
}
BENCHMARK(BM_GlDeviceFrame)->Unit(benchmark::kMillisecond);

}  // namespace
