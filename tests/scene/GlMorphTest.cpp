// The key-mesh set of a boss part drawn by the OpenGL device through the morph shader (on
// SDL's offscreen driver unless another is chosen). Suite names start with "Gl" so that
// sanitizer runs can treat them apart.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GlContext.h"
#include "platform/graphics/GlDevice.h"
#include "platform/window/MessageBox.h"
#include "scene/AnimatedEntity.h"

namespace {

// One GL context serves the whole suite, while the device and the part are made afresh for each
// test.
class GlMorphTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The final 0 keeps a driver already named in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The raw pointer takes over ownership until TearDownTestSuite deletes it. A failed Create
        // leaves null and SetUp then fails with error_.
        context_ = gfx::GlContext::Create(&error_).release();
    }
    static void TearDownTestSuite() {
        delete context_;
        context_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(context_, nullptr) << error_;
        context_->MakeCurrent();
        ASSERT_EQ(gfx::GlDevice::Create(gfx::GlDeviceOptions{}, nullptr, &device_, &error_), gfx::kOk) << error_;
    }
    void TearDown() override {
        // The part was loaded through the device, so it goes while the device still exists.
        part_.reset();
        device_.reset();
    }

    // The picture of the part drawn with the given weights.
    std::vector<uint8_t> Draw(const float (&weights)[4]) {
        // The parameter is a reference to an array, so sizeof gives all four floats; a pointer
        // parameter would give only a pointer's size.
        std::memcpy(part_->morphWeights, weights, sizeof weights);
        device_->Clear(0xFF000000u, 1.0f, 0);
        device_->BeginScene();
        part_->RenderModel(device_.get(), nullptr);
        device_->EndScene();
        std::vector<uint8_t> rgba;
        EXPECT_EQ(device_->ReadBackBuffer(&rgba), gfx::kOk);
        return rgba;
    }

    static size_t LitPixels(const std::vector<uint8_t>& rgba) {
        size_t lit = 0;
        // Four bytes make a pixel. The fourth is left out, so cleared pixels count as dark
        // whatever their alpha.
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
        return lit;
    }

    static inline gfx::GlContext* context_ = nullptr;
    static inline std::string error_;
    std::unique_ptr<gfx::GlDevice> device_;
    std::unique_ptr<CAnimatedEntity> part_;
};

TEST_F(GlMorphTest, TheFirstAndThirdKeyMeshesGiveDifferentPictures) {
    wnd::RecordingMessageBoxes boxes;
    ASSERT_TRUE(CreateAnimatedEntity(".\\data\\ar118_01.x", &part_, 0x52, device_.get(), boxes));
    gfx::SurfaceDesc description;
    device_->GetBackBufferDesc(&description);
    ASSERT_EQ(part_->LoadMorphMesh(0x52, device_.get(), description, ".\\data\\E118_"), gfx::kOk);
    ASSERT_NE(part_->morphShader, 0u) << device_->LastShaderLog();
    part_->morphEnabled = 1;
    part_->SetAnimationTime(0);

    const std::vector<uint8_t> first = Draw({1, 0, 0, 0});
    const std::vector<uint8_t> third = Draw({0, 0, 1, 0});
    // EXPECT_NE alone would also hold if just one of the pictures were blank, so both must show
    // something.
    EXPECT_GT(LitPixels(first), 200u);
    EXPECT_GT(LitPixels(third), 200u);
    EXPECT_NE(first, third);
}

}  // namespace
