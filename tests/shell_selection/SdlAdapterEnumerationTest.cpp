/*
 * Checks how SDL pixel formats and OpenGL renderer names are classified, and which devices a probe
 * offers under several SDL video drivers. The probing tests first set the environment that SDL
 * reads, then probe, then pass the result to a device list and check which device it starts on.
 * The environment belongs to the whole process, so each test puts the old values back for the
 * tests after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/graphics/SdlAdapterEnumeration.h"
#include "shell/DeviceList.h"

namespace {

using gfx::Format;

// Formats without a counterpart, such as the ten-bit and the palette format, must give Unknown and
// not a near match.
TEST(SdlFormatMapping, PixelFormatsMapToFormatCodes) {
    // SDL_PIXELFORMAT_* values (they are part of SDL's ABI).
    const struct {
        const char* name;
        uint32_t sdl;
        Format expected;
    } cases[] = {
        {"RGB888", 0x16161804, Format::X8R8G8B8},   {"ARGB8888", 0x16362004, Format::A8R8G8B8},
        {"ABGR8888", 0x16762004, Format::A8R8G8B8}, {"RGB565", 0x15151002, Format::R5G6B5},
        {"RGB555", 0x15130F02, Format::X1R5G5B5},   {"ARGB1555", 0x15331002, Format::A1R5G5B5},
        {"RGB332", 0x14110801, Format::R3G3B2},     {"RGB24", 0x17101803, Format::R8G8B8},
        {"ARGB2101010", 0x16372004, Format::Unknown}, {"INDEX8", 0x13000801, Format::Unknown},
        {"UNKNOWN", 0, Format::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(gfx::FormatFromSdlPixelFormat(c.sdl), c.expected) << c.name;
}

// The AMD row names LLVM just as the llvmpipe row does but is hardware, so the word LLVM alone
// must not decide. An empty name does not count as software.
TEST(SdlFormatMapping, SoftwareRenderersAreRecognised) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(gfx::IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

// Sets SDL's video driver for one test and puts the old value back.
class VideoDriverScope {
public:
    explicit VideoDriverScope(const char* driver) {
        // The text is copied at once, because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("SDL_VIDEODRIVER")) old_ = old;
        setenv("SDL_VIDEODRIVER", driver, 1);
    }
    ~VideoDriverScope() {
        if (old_)
            setenv("SDL_VIDEODRIVER", old_->c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

private:
    // Empty when the variable was not set at all, which the destructor must tell apart from a
    // variable set to an empty text.
    std::optional<std::string> old_;
};

// SDL's offscreen driver renders OpenGL through Mesa with no display: the device it offers is
// the reference device only, and the selection starts on it for want of a hardware device.
TEST(GlAdapterEnumeration, OffscreenDriverOffersTheReferenceDeviceOnly) {
    // Must stand before the probe, and stays in force until the test ends.
    VideoDriverScope driver("offscreen");
    const gfx::SdlAdapterEnumeration e = gfx::SdlAdapterEnumeration::Probe();
    EXPECT_EQ(e.VideoDriver(), "offscreen");
    ASSERT_GE(e.GetAdapterCount(), 1u);
    // Without a reference device the checks below mean nothing, so the test stops here.
    ASSERT_TRUE(e.HasReferenceDevice()) << "no OpenGL 3.3 core context on the offscreen driver";
    EXPECT_FALSE(e.HasHardwareDevice());
    EXPECT_FALSE(e.Renderer().empty());

    gfx::Caps caps;
    EXPECT_EQ(e.GetDeviceCaps(0, gfx::DeviceHal, &caps), gfx::kNotAvailable);
    ASSERT_EQ(e.GetDeviceCaps(0, gfx::DeviceRef, &caps), gfx::kOk);
    EXPECT_NE(caps.caps2 & gfx::kCaps2CanRenderWindowed, 0u);
    EXPECT_EQ(caps.primitiveMiscCaps & gfx::kPmiscCapsNullReference, 0u);
    EXPECT_GE(caps.maxTextureWidth, 1024u);

    CDeviceList list;
    const auto result = list.Build(e, CDeviceList::Options{true, 16, 0}, {});
    ASSERT_EQ(result.code, gfx::kOk);
    // The list also reports why it fell back to the reference device.
    EXPECT_EQ(result.referenceReason, CDeviceList::kNoHardwareDevice);
    EXPECT_EQ(list.CurrentDevice().type, gfx::DeviceRef);
    EXPECT_TRUE(list.Windowed());
    EXPECT_EQ(list.CurrentAdapter().desktopMode.format, Format::X8R8G8B8);
    EXPECT_EQ(list.CurrentMode().depthStencilFormat, Format::D16);
    // With SDL's video stopped, the desktop mode is the one read at the probe.
    EXPECT_EQ(list.RefreshDesktopMode(e), gfx::kOk);
    EXPECT_EQ(list.CurrentAdapter().desktopMode.format, Format::X8R8G8B8);
}

// Under X the hardware device is offered only when the driver renders in hardware.
TEST(GlAdapterEnumeration, X11DriverOffersHardwareOnlyForAHardwareRenderer) {
    const char* xvfb = std::getenv("HELIXMERE_XVFB_DISPLAY");
    // The test needs a running X server, so it is skipped when none is named.
    if (!xvfb) GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set";
    std::optional<std::string> oldDisplay;
    if (const char* d = std::getenv("DISPLAY")) oldDisplay = d;
    setenv("DISPLAY", xvfb, 1);
    gfx::SdlAdapterEnumeration e;
    {
        // The block puts the video driver back right after the probe; the enumeration is declared
        // outside it, so the result survives.
        VideoDriverScope driver("x11");
        e = gfx::SdlAdapterEnumeration::Probe();
    }
    // Done by hand before the first ASSERT, since a failed ASSERT leaves the test at once and
    // would skip it.
    if (oldDisplay)
        setenv("DISPLAY", oldDisplay->c_str(), 1);
    else
        unsetenv("DISPLAY");

    ASSERT_EQ(e.VideoDriver(), "x11");
    ASSERT_TRUE(e.HasReferenceDevice());
    // The expected answer follows from the renderer's name, so the test holds on either kind of
    // machine: with llvmpipe no hardware device may be offered, and the list must then start on
    // the reference device.
    EXPECT_EQ(e.HasHardwareDevice(), !gfx::IsSoftwareRenderer(e.Renderer())) << e.Renderer();
    CDeviceList list;
    const auto result = list.Build(e, CDeviceList::Options{true, 16, 0}, {});
    ASSERT_EQ(result.code, gfx::kOk);
    EXPECT_EQ(list.CurrentDevice().type, e.HasHardwareDevice() ? gfx::DeviceHal : gfx::DeviceRef);
    EXPECT_TRUE(list.Windowed());
}

TEST(GlAdapterEnumeration, DummyDriverHasNoDevice) {
    VideoDriverScope driver("dummy");
    const gfx::SdlAdapterEnumeration e = gfx::SdlAdapterEnumeration::Probe();
    EXPECT_FALSE(e.HasReferenceDevice());
    EXPECT_FALSE(e.HasHardwareDevice());
    CDeviceList list;
    // With neither device on offer, Build has to report an error instead of choosing one.
    EXPECT_EQ(list.Build(e, CDeviceList::Options{true, 16, 0}, {}).code, CDeviceList::kNoCompatibleDevices);
}

}  // namespace
