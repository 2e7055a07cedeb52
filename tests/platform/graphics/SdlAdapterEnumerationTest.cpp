/*
 * Tests two pure mappings with tables of cases: SDL pixel format codes to the game's format codes,
 * and OpenGL renderer names to a class of renderer. Neither needs a display or a window, since the
 * inputs are plain numbers and strings. The name in each row goes into the failure message.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/graphics/SdlAdapterEnumeration.h"
#include "shell/DeviceList.h"

namespace {

using gfx::Format;

TEST(SdlFormatMapping, PixelFormatsMapToFormatCodes) {
    // SDL_PIXELFORMAT_* values (they are part of SDL's ABI).
    const struct {
        const char* name;
        uint32_t sdl;
        Format expected;
    } cases[] = {
        {"RGB888", 0x16161804, Format::X8R8G8B8},
        {"ARGB8888", 0x16362004, Format::A8R8G8B8},
        {"ABGR8888", 0x16762004, Format::A8R8G8B8},
        {"RGB565", 0x15151002, Format::R5G6B5},
        {"RGB555", 0x15130F02, Format::X1R5G5B5},
        {"ARGB1555", 0x15331002, Format::A1R5G5B5},
        {"RGB332", 0x14110801, Format::R3G3B2},
        {"RGB24", 0x17101803, Format::R8G8B8},
        {"ARGB2101010", 0x16372004, Format::Unknown},
        {"INDEX8", 0x13000801, Format::Unknown},
        {"UNKNOWN", 0, Format::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(gfx::FormatFromSdlPixelFormat(c.sdl), c.expected) << c.name;
}

// What the renderer is decides the device: hardware and llvmpipe are offered as HAL, the slow
// reference rasterisers as REF only.
TEST(SdlFormatMapping, RenderersAreClassifiedByWhatTheyAre) {
    using gfx::RendererClass;
    // Matching on single words needs care: the AMD name contains LLVM and is still hardware, and
    // zink on top of llvmpipe counts as llvmpipe. A name that matches nothing, including an empty
    // one, is taken as hardware.
    const struct {
        const char* renderer;
        RendererClass expected;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", RendererClass::FastSoftware},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", RendererClass::FastSoftware},
        {"softpipe", RendererClass::SlowReference},
        {"Mesa X11 swrast", RendererClass::SlowReference},
        {"Software Rasterizer", RendererClass::SlowReference},
        {"Google SwiftShader", RendererClass::SlowReference},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (LLVM 10.0.0)), SwiftShader driver)",
         RendererClass::SlowReference},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", RendererClass::Hardware},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RendererClass::Hardware},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", RendererClass::Hardware},
        {"", RendererClass::Hardware},
    };
    for (const auto& c : cases) EXPECT_EQ(gfx::ClassifyRenderer(c.renderer), c.expected) << c.renderer;
}

}  // namespace
