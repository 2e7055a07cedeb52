#pragma once

// The GL context a test suite shares, on SDL's offscreen video driver unless another is chosen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/graphics/GlContext.h"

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

}  // namespace gfx
