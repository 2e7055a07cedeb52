// The OpenGL device draws a frame from its record at present: a frame that repeats the last one
// is neither drawn nor shown again unless the target asks, and what the record draws is what
// the calls meant even when buffers change or go away before the present.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/platform/graphics/GlTestContext.h"
#include "platform/graphics/GlDevice.h"

namespace gfx {
namespace {

constexpr uint32_t kScreenFvf = 0x044;  // XYZRHW | DIFFUSE

struct ScreenVertex {
    float x, y, z, rhw;
    Color diffuse;
};

// Two clockwise triangles covering [x0, x1) x [0, 100) in one colour.
void WriteQuad(ScreenVertex* v, float x0, float x1, Color colour) {
    const ScreenVertex corners[4] = {
        {x0, 0, 0.5f, 1, colour}, {x1, 0, 0.5f, 1, colour}, {x1, 100, 0.5f, 1, colour}, {x0, 100, 0.5f, 1, colour}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) v[i] = corners[order[i]];
}

class CountingTarget final : public GlPresentTarget {
public:
    void GetViewport(int* x, int* y, int* w, int* h) override {
        *x = 0;
        *y = 0;
        *w = width;
        *h = 360;
    }
    void DrawOverlay() override {}
    void Swap() override { ++swaps; }
    bool RepaintRequested() override { return repaint; }

    int swaps = 0;
    int width = 480;
    bool repaint = false;
};

class GlFramePresentTest : public GlSuite<> {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDevice({}, &target_, &device_));
        ASSERT_EQ(
            device_->CreateVertexBuffer(sizeof(ScreenVertex) * 6, UsageDynamic, kScreenFvf, Pool::Default, &quad_),
            kOk);
        SetQuad(0, 480, 0xFFFF0000);
    }
    void TearDown() override {
        quad_.reset();
        device_.reset();
    }

    void SetQuad(float x0, float x1, Color colour) {
        void* data = nullptr;
        ASSERT_EQ(quad_->Lock(0, 0, &data, LockDiscard), kOk);
        WriteQuad(static_cast<ScreenVertex*>(data), x0, x1, colour);
        quad_->Unlock();
    }
    // One frame: cleared to blue, then the quad buffer drawn once.
    void DrawFrame(bool clear = true) {
        if (clear) device_->Clear(0xFF0000FF, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(RenderState::ZEnable, 0);
        device_->SetVertexShader(kScreenFvf);
        device_->SetStreamSource(0, quad_.get(), sizeof(ScreenVertex));
        ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), kOk);
        device_->EndScene();
    }
    // The back buffer's pixel at (x, 50) as 0xRRGGBB.
    uint32_t Pixel(int x) {
        std::vector<uint8_t> rgba;
        EXPECT_EQ(device_->ReadBackBuffer(&rgba), kOk);
        const uint8_t* p = &rgba[(50u * 480 + static_cast<size_t>(x)) * 4];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }

    CountingTarget target_;
    std::unique_ptr<GlDevice> device_;
    std::shared_ptr<VertexBuffer> quad_;
};

TEST_F(GlFramePresentTest, ARepeatedFrameIsShownAgainOnlyWhenTheWindowAsksOrItsSizeChanges) {
    struct Step {
        const char* what;
        bool repaint;
        int width;
        int swapsAfter;
    };
    const Step steps[] = {
        {"the first frame", false, 480, 1},      {"the same frame", false, 480, 1},
        {"the same frame again", false, 480, 1}, {"the window asks for a repaint", true, 480, 2},
        {"nothing asked", false, 480, 2},        {"the window's area grows", false, 600, 3},
        {"the same size again", false, 600, 3},
    };
    for (const Step& s : steps) {
        target_.repaint = s.repaint;
        target_.width = s.width;
        DrawFrame();
        ASSERT_EQ(device_->Present(), kOk);
        EXPECT_EQ(target_.swaps, s.swapsAfter) << s.what;
        EXPECT_EQ(Pixel(240), 0xFF0000u) << s.what;
    }
}

TEST_F(GlFramePresentTest, ChangedContentsOrAFrameWithoutAClearAreDrawnAndShown) {
    DrawFrame();
    device_->Present();
    ASSERT_EQ(target_.swaps, 1);

    SetQuad(0, 480, 0xFF00FF00);  // same calls, new vertex colours
    DrawFrame();
    device_->Present();
    EXPECT_EQ(target_.swaps, 2);
    EXPECT_EQ(Pixel(240), 0x00FF00u);

    // Without a clear the picture builds on the one before, so it is never taken as the same.
    for (int i = 0; i < 2; ++i) {
        DrawFrame(false);
        device_->Present();
    }
    EXPECT_EQ(target_.swaps, 4);
}

TEST_F(GlFramePresentTest, DrawsSeeTheBufferAsItWasAtTheirCallEvenWhenItChangesOrGoesBeforePresent) {
    // Left half red, then the same buffer rewritten to a green right half and drawn again.
    SetQuad(0, 240, 0xFFFF0000);
    DrawFrame();
    SetQuad(240, 480, 0xFF00FF00);
    device_->BeginScene();
    ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), kOk);
    // A buffer drawn from and released before the present: its draw still shows.
    std::shared_ptr<VertexBuffer> strip;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(ScreenVertex) * 6, 0, kScreenFvf, Pool::Managed, &strip), kOk);
    void* data = nullptr;
    strip->Lock(0, 0, &data, 0);
    WriteQuad(static_cast<ScreenVertex*>(data), 100, 120, 0xFFFFFFFF);
    strip->Unlock();
    device_->SetStreamSource(0, strip.get(), sizeof(ScreenVertex));
    ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), kOk);
    device_->SetStreamSource(0, nullptr, 0);
    strip.reset();
    device_->EndScene();
    device_->Present();

    EXPECT_EQ(Pixel(50), 0xFF0000u);
    EXPECT_EQ(Pixel(110), 0xFFFFFFu);
    EXPECT_EQ(Pixel(400), 0x00FF00u);
}

}  // namespace
}  // namespace gfx
