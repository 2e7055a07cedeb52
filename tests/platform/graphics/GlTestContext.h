#pragma once

// The GL context a test suite shares, on SDL's offscreen video driver unless another is chosen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/graphics/GlContext.h"
#include "platform/graphics/GlDevice.h"

namespace gfx {

class GlTestContext {
public:
    void Open() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        context_ = GlContext::Create(&error_);
    }
    void Close() { context_.reset(); }
    ::testing::AssertionResult MakeCurrent() {
        if (!context_) return ::testing::AssertionFailure() << "no GL context: " << error_;
        context_->MakeCurrent();
        return ::testing::AssertionSuccess();
    }

private:
    std::unique_ptr<GlContext> context_;
    std::string error_;
};

// A fixture whose suite shares one context; CreateDevice makes it current and opens a device on
// it, as the SetUp of each test does.
template <typename Base = ::testing::Test>
class GlSuite : public Base {
protected:
    static void SetUpTestSuite() { context_.Open(); }
    static void TearDownTestSuite() { context_.Close(); }
    static ::testing::AssertionResult CreateDevice(const GlDeviceOptions& options, GlPresentTarget* target,
                                                   std::unique_ptr<GlDevice>* device) {
        if (::testing::AssertionResult current = context_.MakeCurrent(); !current) return current;
        std::string error;
        if (GlDevice::Create(options, target, device, &error) != kOk)
            return ::testing::AssertionFailure() << "no GL device: " << error;
        return ::testing::AssertionSuccess();
    }

    static inline GlTestContext context_;
};

}  // namespace gfx
