// The device list built from a real OpenGL probe: SDL's offscreen, X11 and dummy drivers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/graphics/SdlAdapterEnumeration.h"
#include "shell/DeviceList.h"

namespace {

using gfx::Format;

// Sets an environment variable for one test and puts the old value back.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~EnvironmentScope() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// What a probe offers and where the selection starts, for the probe's own renderer.
void ExpectDevicesFollowTheRenderer(const gfx::SdlAdapterEnumeration& e) {
    ASSERT_GE(e.GetAdapterCount(), 1u);
    ASSERT_TRUE(e.HasReferenceDevice()) << "no OpenGL 3.3 core context on " << e.VideoDriver();
    ASSERT_FALSE(e.Renderer().empty());
    const bool slow = gfx::ClassifyRenderer(e.Renderer()) == gfx::RendererClass::SlowReference;
    EXPECT_EQ(e.HasHardwareDevice(), !slow) << e.Renderer();

    gfx::Caps caps;
    EXPECT_EQ(e.GetDeviceCaps(0, gfx::DeviceHal, &caps), slow ? gfx::kNotAvailable : gfx::kOk);
    ASSERT_EQ(e.GetDeviceCaps(0, gfx::DeviceRef, &caps), gfx::kOk);
    EXPECT_NE(caps.caps2 & gfx::kCaps2CanRenderWindowed, 0u);
    EXPECT_EQ(caps.primitiveMiscCaps & gfx::kPmiscCapsNullReference, 0u);
    EXPECT_GE(caps.maxTextureWidth, 1024u);

    CDeviceList list;
    const auto result = list.Build(e, CDeviceList::Options{true, 16, 0}, {});
    ASSERT_EQ(result.code, gfx::kOk);
    EXPECT_EQ(result.referenceReason, slow ? CDeviceList::kNoHardwareDevice : gfx::kOk);
    EXPECT_EQ(list.CurrentDevice().type, slow ? gfx::DeviceRef : gfx::DeviceHal);
    EXPECT_TRUE(list.Windowed());
    EXPECT_EQ(list.CurrentMode().depthStencilFormat, Format::D16);
}

// SDL's offscreen driver renders OpenGL through the same Mesa with no display; its devices
// follow the renderer as under X. With SDL's video stopped, the desktop mode is the one read
// at the probe.
TEST(GlAdapterEnumeration, OffscreenDriverFollowsTheRenderer) {
    EnvironmentScope driver("SDL_VIDEODRIVER", "offscreen");
    const gfx::SdlAdapterEnumeration e = gfx::SdlAdapterEnumeration::Probe();
    EXPECT_EQ(e.VideoDriver(), "offscreen");
    ExpectDevicesFollowTheRenderer(e);

    CDeviceList list;
    ASSERT_EQ(list.Build(e, CDeviceList::Options{true, 16, 0}, {}).code, gfx::kOk);
    EXPECT_EQ(list.CurrentAdapter().desktopMode.format, Format::X8R8G8B8);
    EXPECT_EQ(list.RefreshDesktopMode(e), gfx::kOk);
    EXPECT_EQ(list.CurrentAdapter().desktopMode.format, Format::X8R8G8B8);
}

// Mesa's softpipe is the slow reference rasteriser: REF only, chosen for want of a hardware
// device (the switching-to-reference warning).
TEST(GlAdapterEnumeration, SoftpipeOffersTheReferenceDeviceOnly) {
    EnvironmentScope driver("SDL_VIDEODRIVER", "offscreen");
    EnvironmentScope gallium("GALLIUM_DRIVER", "softpipe");
    const gfx::SdlAdapterEnumeration e = gfx::SdlAdapterEnumeration::Probe();
    ASSERT_TRUE(e.HasReferenceDevice()) << "no OpenGL 3.3 core context on softpipe";
    EXPECT_EQ(e.Renderer(), "softpipe");
    EXPECT_FALSE(e.HasHardwareDevice());
    ExpectDevicesFollowTheRenderer(e);
}

// Under X the same: the hardware device is offered unless the renderer is a slow one.
TEST(GlAdapterEnumeration, X11DriverFollowsTheRenderer) {
    const char* xvfb = std::getenv("HELIXMERE_XVFB_DISPLAY");
    if (!xvfb) GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set";
    gfx::SdlAdapterEnumeration e;
    {
        EnvironmentScope display("DISPLAY", xvfb);
        EnvironmentScope driver("SDL_VIDEODRIVER", "x11");
        e = gfx::SdlAdapterEnumeration::Probe();
    }
    ASSERT_EQ(e.VideoDriver(), "x11");
    ExpectDevicesFollowTheRenderer(e);
}

TEST(GlAdapterEnumeration, DummyDriverHasNoDevice) {
    EnvironmentScope driver("SDL_VIDEODRIVER", "dummy");
    const gfx::SdlAdapterEnumeration e = gfx::SdlAdapterEnumeration::Probe();
    EXPECT_FALSE(e.HasReferenceDevice());
    EXPECT_FALSE(e.HasHardwareDevice());
    CDeviceList list;
    EXPECT_EQ(list.Build(e, CDeviceList::Options{true, 16, 0}, {}).code, CDeviceList::kNoCompatibleDevices);
}

}  // namespace
