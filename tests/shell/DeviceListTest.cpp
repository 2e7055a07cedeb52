/*
 * Checks how CDeviceList turns scripted adapters, devices and modes into a sorted list and picks a
 * current adapter, device and mode. The tests describe a machine in a ScriptedEnumeration, call
 * Build with options and perhaps an accept function, then read the result code, the reason for a
 * reference device and the Current accessors. Others cover the list's size limits and two calls
 * made on a list already built, RefreshDesktopMode and SelectReferenceDevice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ScriptedEnumeration.h"
#include "shell/DeviceList.h"

namespace {

using gfx::DisplayMode;
using gfx::Format;

// With these options the modes carry a depth-stencil format; default Options leave it
// Format::Unknown and ask nothing of the device's depth formats.
constexpr CDeviceList::Options kGameOptions{true, 16, 0};

struct Size {
    uint32_t width;
    uint32_t height;
    Format format;
    bool operator==(const Size&) const = default;
};

// Keeps the order of the device's modes, so comparing the result with a vector also checks the
// sorting.
std::vector<Size> Sizes(const CDeviceList::Device& device) {
    std::vector<Size> sizes;
    for (const CDeviceList::Mode& m : device.modes) sizes.push_back({m.width, m.height, m.format});
    return sizes;
}

ScriptedAdapter AdapterWithModes(std::vector<DisplayMode> modes) {
    ScriptedAdapter a;
    a.modes = std::move(modes);
    return a;
}

// Seven modes go in and five come out: 640x480 in X8R8G8B8 at 60 and 75 Hz becomes one entry, and
// 320x240 is too small. Format is the first sort key, with R5G6B5 ahead of X8R8G8B8; within a
// format the width rises, then the height, so 640x400 comes before 640x480.
TEST(DeviceList, ModesAreFilteredDeduplicatedAndSortedByFormatThenSize) {
    ScriptedEnumeration e;
    e.adapters.push_back(AdapterWithModes({
        {800, 600, 60, Format::X8R8G8B8},
        {640, 480, 60, Format::X8R8G8B8},
        {640, 480, 75, Format::X8R8G8B8},
        {1024, 768, 60, Format::R5G6B5},
        {640, 480, 60, Format::R5G6B5},
        {320, 240, 60, Format::R5G6B5},
        {640, 400, 70, Format::X8R8G8B8},
    }));
    CDeviceList list;
    const auto result = list.Build(e, kGameOptions, {});
    ASSERT_EQ(result.code, gfx::kOk);
    EXPECT_EQ(result.referenceReason, gfx::kOk);

    const CDeviceList::Device& hal = list.CurrentDevice();
    EXPECT_EQ(hal.type, gfx::DeviceHal);
    EXPECT_EQ(Sizes(hal), (std::vector<Size>{{640, 480, Format::R5G6B5},
                                             {1024, 768, Format::R5G6B5},
                                             {640, 400, Format::X8R8G8B8},
                                             {640, 480, Format::X8R8G8B8},
                                             {800, 600, Format::X8R8G8B8}}));
    EXPECT_EQ(list.CurrentMode().format, Format::R5G6B5);
    EXPECT_EQ(list.CurrentMode().width, 640u);
    EXPECT_EQ(list.CurrentMode().height, 480u);
    EXPECT_EQ(list.CurrentMode().depthStencilFormat, Format::D16);
    EXPECT_EQ(list.CurrentMode().behavior, kBehaviorHardwareVertexProcessing);
    EXPECT_TRUE(list.Windowed());
    EXPECT_EQ(list.CurrentAdapter().desktopMode.refreshRate, 60u);
}

// Width and height are bounded separately: 2000x300 is dropped for its height alone, while exactly
// 640x400 stays.
TEST(DeviceList, NoModeBelow640By400) {
    struct Case {
        uint32_t width, height;
        bool kept;
    };
    const Case cases[] = {{639, 480, false}, {640, 399, false}, {320, 200, false}, {2000, 300, false},
                          {640, 400, true},  {641, 401, true},  {1920, 1080, true}};
    ScriptedAdapter adapter;
    for (const Case& c : cases) adapter.modes.push_back({c.width, c.height, 60, Format::X8R8G8B8});
    ScriptedEnumeration e;
    e.adapters.push_back(adapter);
    CDeviceList list;
    ASSERT_EQ(list.Build(e, kGameOptions, {}).code, gfx::kOk);
    // The filter must hold for the reference device's modes as well as the hardware device's.
    for (const CDeviceList::Device& device : list.CurrentAdapter().devices) {
        for (const Case& c : cases) {
            const auto sizes = Sizes(device);
            const bool present =
                std::find(sizes.begin(), sizes.end(), Size{c.width, c.height, Format::X8R8G8B8}) != sizes.end();
            EXPECT_EQ(present, c.kept) << c.width << "x" << c.height;
        }
    }
}

// The choice has three steps: the first 16-bit 640x480 mode in sorted order, else the last 640x480
// mode, else mode 0. With X8R8G8B8 and A8R8G8B8 at 640x480, the second step takes A8R8G8B8, which
// sorts later; with only 1024x768 and 800x600, the third takes 800x600, which sorting has put in
// front.
TEST(DeviceList, CurrentModeRule) {
    struct Case {
        const char* name;
        std::vector<DisplayMode> modes;
        Size expected;
    };
    const Case cases[] = {
        {"16-bit 640x480 over 32-bit",
         {{640, 480, 0, Format::X8R8G8B8}, {640, 480, 0, Format::R5G6B5}},
         {640, 480, Format::R5G6B5}},
        {"first 16-bit 640x480 in sorted order",
         {{640, 480, 0, Format::R5G6B5}, {640, 480, 0, Format::X1R5G5B5}, {640, 480, 0, Format::A1R5G5B5}},
         {640, 480, Format::A1R5G5B5}},
        {"no 16-bit 640x480: the last 640x480",
         {{640, 480, 0, Format::X8R8G8B8}, {640, 480, 0, Format::A8R8G8B8}, {800, 600, 0, Format::R5G6B5}},
         {640, 480, Format::A8R8G8B8}},
        {"16-bit modes of other sizes do not count",
         {{1024, 768, 0, Format::R5G6B5}, {640, 480, 0, Format::X8R8G8B8}},
         {640, 480, Format::X8R8G8B8}},
        {"no 640x480: mode 0",
         {{1024, 768, 0, Format::X8R8G8B8}, {800, 600, 0, Format::X8R8G8B8}},
         {800, 600, Format::X8R8G8B8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEnumeration e;
        e.adapters.push_back(AdapterWithModes(c.modes));
        CDeviceList list;
        ASSERT_EQ(list.Build(e, kGameOptions, {}).code, gfx::kOk);
        const CDeviceList::Mode& m = list.CurrentMode();
        EXPECT_EQ((Size{m.width, m.height, m.format}), c.expected);
    }
}

TEST(DeviceList, EachFormatCarriesItsOwnBehaviourAndDepthFormat) {
    ScriptedEnumeration e;
    e.adapters.push_back(AdapterWithModes({{640, 480, 0, Format::X8R8G8B8}, {640, 480, 0, Format::R5G6B5}}));
    // D16 cannot be paired with X8R8G8B8 on this device, so that format must move on to D24X8
    // while R5G6B5 keeps D16.
    e.adapters[0].hal.unmatchedDepth = {{Format::X8R8G8B8, Format::D16}};
    // Refusing hardware vertex processing for R5G6B5 alone makes Build settle on mixed processing
    // for that format. A behaviour shared between the formats would fail one of the checks below.
    const AcceptDeviceFn accept = [](const gfx::Caps&, uint32_t behavior, Format format) {
        return format == Format::R5G6B5 && behavior == kBehaviorHardwareVertexProcessing ? gfx::kFail : gfx::kOk;
    };
    CDeviceList list;
    ASSERT_EQ(list.Build(e, kGameOptions, accept).code, gfx::kOk);
    const auto& modes = list.CurrentDevice().modes;
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].format, Format::R5G6B5);
    EXPECT_EQ(modes[0].behavior, kBehaviorMixedVertexProcessing);
    EXPECT_EQ(modes[0].depthStencilFormat, Format::D16);
    EXPECT_EQ(modes[1].format, Format::X8R8G8B8);
    EXPECT_EQ(modes[1].behavior, kBehaviorHardwareVertexProcessing);
    EXPECT_EQ(modes[1].depthStencilFormat, Format::D24X8);
}

TEST(DeviceList, WithoutDepthBufferNoDepthFormatIsNeeded) {
    ScriptedEnumeration e;
    e.adapters.push_back(AdapterWithModes({{640, 480, 0, Format::X8R8G8B8}}));
    // Under kGameOptions this empty list would rule the hardware device out, as "hardware has no
    // depth format" shows below; with default options the device must still be chosen.
    e.adapters[0].hal.depthFormats.clear();
    CDeviceList list;
    ASSERT_EQ(list.Build(e, CDeviceList::Options{}, {}).code, gfx::kOk);
    EXPECT_EQ(list.CurrentDevice().type, gfx::DeviceHal);
    EXPECT_EQ(list.CurrentMode().depthStencilFormat, Format::Unknown);
}

// The hardware device's shortcomings, with a fully capable reference device beside it.
struct ReasonCase {
    const char* name;
    bool halPresent;
    bool halWindowBit;
    bool halHasDepth;
    std::vector<Format> halUnsupported;
    std::vector<Format> halRejected;  // every behaviour rejected for these formats
    gfx::Result reason;               // 0: the hardware device is chosen
};

// The reasons run from the broadest lack to the narrowest, and the first that holds is reported. A
// device that is present but shows neither format counts as no hardware device, whereas one whose
// formats are both rejected by the accept function lacks functionality. When only X8R8G8B8, the
// desktop format, is lost, R5G6B5 still leaves a usable device, so the reason is one of the two
// desktop ones.
TEST(DeviceList, ReferenceDeviceIsChosenWithTheFirstTrueReason) {
    const ReasonCase cases[] = {
        {"hardware device chosen", true, true, true, {}, {}, gfx::kOk},
        {"no hardware device", false, true, true, {}, {}, CDeviceList::kNoHardwareDevice},
        {"hardware shows no format",
         true,
         true,
         true,
         {Format::X8R8G8B8, Format::R5G6B5},
         {},
         CDeviceList::kNoHardwareDevice},
        {"hardware accepts no format",
         true,
         true,
         true,
         {},
         {Format::X8R8G8B8, Format::R5G6B5},
         CDeviceList::kHardwareLacksFunctionality},
        {"hardware has no depth format", true, true, false, {}, {}, CDeviceList::kHardwareLacksFunctionality},
        {"hardware cannot render in a window", true, false, true, {}, {}, CDeviceList::kHardwareCannotWindow},
        {"hardware cannot show the desktop format",
         true,
         true,
         true,
         {Format::X8R8G8B8},
         {},
         CDeviceList::kHardwareCannotWindowOnDesktop},
        {"hardware rejects the desktop format",
         true,
         true,
         true,
         {},
         {Format::X8R8G8B8},
         CDeviceList::kHardwareLacksFunctionalityOnDesktop},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEnumeration e;
        e.adapters.push_back(AdapterWithModes({{640, 480, 0, Format::X8R8G8B8}, {640, 480, 0, Format::R5G6B5}}));
        ScriptedDevice& hal = e.adapters[0].hal;
        hal.present = c.halPresent;
        if (!c.halWindowBit) hal.caps.caps2 = 0;
        if (!c.halHasDepth) hal.depthFormats.clear();
        hal.unsupportedFormats = c.halUnsupported;
        // Only the hardware device is refused, whatever the behaviour, so the reference device is
        // left to fall back on and Build still succeeds.
        const AcceptDeviceFn accept = [&](const gfx::Caps& caps, uint32_t, Format format) {
            const bool rejected = caps.deviceType == gfx::DeviceHal &&
                                  std::find(c.halRejected.begin(), c.halRejected.end(), format) != c.halRejected.end();
            return rejected ? gfx::kFail : gfx::kOk;
        };

        CDeviceList list;
        const auto result = list.Build(e, kGameOptions, accept);
        EXPECT_EQ(result.code, gfx::kOk);
        EXPECT_EQ(result.referenceReason, c.reason);
        ASSERT_TRUE(list.HasSelection());
        EXPECT_EQ(list.CurrentDevice().type, c.reason == gfx::kOk ? gfx::DeviceHal : gfx::DeviceRef);
        EXPECT_TRUE(list.Windowed());
        EXPECT_TRUE(list.CurrentDevice().windowed);
    }
}

// The reason is worked out from hardware devices on the whole machine, not just on the adapter
// that ends up chosen.
TEST(DeviceList, HardwareFlagsAreGatheredOverAllAdaptersAndTheFirstWindowedDeviceWins) {
    ScriptedEnumeration e;
    e.adapters.push_back(AdapterWithModes({{640, 480, 0, Format::X8R8G8B8}}));
    e.adapters.push_back(AdapterWithModes({{640, 480, 0, Format::X8R8G8B8}}));
    e.adapters[0].hal.present = false;
    CDeviceList list;
    const auto result = list.Build(e, kGameOptions, {});
    EXPECT_EQ(result.code, gfx::kOk);
    // Adapter 1's hardware device sets every flag, but adapter 0's reference device comes first.
    EXPECT_EQ(result.referenceReason, CDeviceList::kHardwareLacksFunctionalityOnDesktop);
    EXPECT_EQ(list.CurrentAdapterIndex(), 0u);
    EXPECT_EQ(list.CurrentDevice().type, gfx::DeviceRef);

    // Without the window bit, adapter 0's reference device is passed over and the next windowed
    // device is adapter 1's hardware one. The same list is built again, so the earlier selection
    // and reason must not carry over.
    e.adapters[0].ref.caps.caps2 = 0;
    const auto second = list.Build(e, kGameOptions, {});
    EXPECT_EQ(second.referenceReason, gfx::kOk);
    EXPECT_EQ(list.CurrentAdapterIndex(), 1u);
    EXPECT_EQ(list.CurrentAdapter().ordinal, 1u);
    EXPECT_EQ(list.CurrentDevice().type, gfx::DeviceHal);
}

// The device switches apply to the hardware and the reference device alike, so neither can stand
// in for the other.
struct FailureCase {
    const char* name;
    size_t adapters;
    bool devicesPresent;
    bool windowBit;
    bool desktopReadable;
    std::vector<Format> unsupported;
    gfx::Result code;
};

// Two codes tell the failures apart: kNoCompatibleDevices when no device is usable at all,
// kNoWindowedDevice when usable devices exist but none can run in a window on the desktop. Losing
// only the desktop format gives the second, because R5G6B5 still makes a usable mode; losing both
// formats gives the first.
TEST(DeviceList, BuildFailures) {
    const FailureCase cases[] = {
        {"no adapter", 0, true, true, true, {}, CDeviceList::kNoCompatibleDevices},
        {"no device", 2, false, true, true, {}, CDeviceList::kNoCompatibleDevices},
        {"no usable format",
         1,
         true,
         true,
         true,
         {Format::X8R8G8B8, Format::R5G6B5},
         CDeviceList::kNoCompatibleDevices},
        {"desktop mode unreadable", 1, true, true, false, {}, CDeviceList::kNoCompatibleDevices},
        {"no device renders in a window", 2, true, false, true, {}, CDeviceList::kNoWindowedDevice},
        {"desktop format unusable", 1, true, true, true, {Format::X8R8G8B8}, CDeviceList::kNoWindowedDevice},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEnumeration e;
        for (size_t i = 0; i < c.adapters; ++i) {
            ScriptedAdapter a = AdapterWithModes({{640, 480, 0, Format::X8R8G8B8}, {640, 480, 0, Format::R5G6B5}});
            a.desktopReadable = c.desktopReadable;
            for (ScriptedDevice* d : {&a.hal, &a.ref}) {
                d->present = c.devicesPresent;
                if (!c.windowBit) d->caps.caps2 = 0;
                d->unsupportedFormats = c.unsupported;
            }
            e.adapters.push_back(a);
        }
        CDeviceList list;
        const auto result = list.Build(e, kGameOptions, {});
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.referenceReason, gfx::kOk);
        EXPECT_FALSE(list.HasSelection());
        // CurrentDevice can be called without a selection and then gives a device with no modes.
        EXPECT_EQ(list.CurrentDevice().modes.size(), 0u);
    }
}

// Two adapters more than the limit are offered; the first ones in enumeration order are kept, and
// the last two are dropped without an error.
TEST(DeviceList, ExtraAdaptersAreIgnored) {
    ScriptedEnumeration e;
    for (uint32_t i = 0; i < CDeviceList::kMaxAdapters + 2; ++i)
        e.adapters.push_back(AdapterWithModes({{640, 480, 0, Format::X8R8G8B8}}));
    CDeviceList list;
    ASSERT_EQ(list.Build(e, kGameOptions, {}).code, gfx::kOk);
    ASSERT_EQ(list.Adapters().size(), CDeviceList::kMaxAdapters);
    for (uint32_t i = 0; i < CDeviceList::kMaxAdapters; ++i) EXPECT_EQ(list.Adapters()[i].ordinal, i);
}

TEST(DeviceList, ModesPastTheCollectionLimitAreIgnored) {
    ScriptedAdapter adapter;
    // The widths all differ, so merging duplicates cannot shrink the count; only the limit does.
    for (uint32_t i = 0; i < CDeviceList::kMaxCollectedModes + 30; ++i)
        adapter.modes.push_back({640 + i, 480, 0, Format::X8R8G8B8});
    ScriptedEnumeration e;
    e.adapters.push_back(adapter);
    CDeviceList list;
    ASSERT_EQ(list.Build(e, kGameOptions, {}).code, gfx::kOk);
    for (const CDeviceList::Device& device : list.CurrentAdapter().devices) {
        // The limit holds for each device separately and cuts in enumeration order, so the modes
        // kept are the narrowest ones, from 640 upwards without a gap.
        ASSERT_EQ(device.modes.size(), CDeviceList::kMaxCollectedModes);
        EXPECT_EQ(device.modes.front().width, 640u);
        EXPECT_EQ(device.modes.back().width, 640u + CDeviceList::kMaxCollectedModes - 1);
    }
}

TEST(DeviceList, FormatsPastTheFormatLimitAreIgnored) {
    // The desktop format and 24 more (codes beyond the named ones are still formats to the list).
    ScriptedAdapter adapter;
    adapter.modes.push_back({640, 480, 0, Format::X8R8G8B8});
    // Twenty-five formats compete for 20 places: X8R8G8B8 takes one and codes 200 to 218 the other
    // nineteen, so 219 to 223 are lost.
    for (uint32_t i = 0; i < 24; ++i) adapter.modes.push_back({800, 600, 0, static_cast<Format>(200 + i)});
    ScriptedEnumeration e;
    e.adapters.push_back(adapter);
    CDeviceList list;
    ASSERT_EQ(list.Build(e, kGameOptions, {}).code, gfx::kOk);
    const auto& modes = list.CurrentDevice().modes;
    ASSERT_EQ(modes.size(), CDeviceList::kMaxCollectedFormats);
    // The 19 formats that fitted after the desktop format, highest code first.
    EXPECT_EQ(modes.front().format, static_cast<Format>(200 + 18));
    EXPECT_EQ(modes[18].format, static_cast<Format>(200));
    EXPECT_EQ(modes.back().format, Format::X8R8G8B8);
    // The desktop format's mode is last in the list yet current, because it is the only 640x480
    // one; the others are 800x600.
    EXPECT_EQ(list.CurrentMode().format, Format::X8R8G8B8);
}

// The refresh must ask for the adapter by its enumeration ordinal, 1 here, and not by its place in
// the list, 0. Adapter 0's desktop gets a different size and format so that reading the wrong
// adapter would show.
TEST(DeviceList, RefreshDesktopModeRereadsTheCurrentAdapter) {
    ScriptedEnumeration e;
    e.adapters.push_back(AdapterWithModes({{640, 480, 0, Format::X8R8G8B8}}));
    e.adapters.push_back(AdapterWithModes({{640, 480, 0, Format::X8R8G8B8}}));
    e.adapters[0].hal.present = false;
    e.adapters[0].ref.present = false;  // adapter 0 leaves the list; adapter 1 is list entry 0
    CDeviceList list;
    ASSERT_EQ(list.Build(e, kGameOptions, {}).code, gfx::kOk);
    ASSERT_EQ(list.CurrentAdapter().ordinal, 1u);

    e.adapters[0].desktop = {1600, 1200, 60, Format::X1R5G5B5};
    e.adapters[1].desktop = {1280, 1024, 75, Format::R5G6B5};
    EXPECT_EQ(list.RefreshDesktopMode(e), gfx::kOk);
    EXPECT_EQ(list.CurrentAdapter().desktopMode.width, 1280u);
    EXPECT_EQ(list.CurrentAdapter().desktopMode.format, Format::R5G6B5);

    // A failed read returns the error and keeps the desktop mode from the last successful one.
    e.adapters[1].desktopReadable = false;
    EXPECT_TRUE(gfx::Failed(list.RefreshDesktopMode(e)));
    EXPECT_EQ(list.CurrentAdapter().desktopMode.format, Format::R5G6B5);
}

// Build picks the hardware device, and SelectReferenceDevice then switches over on request. It
// does not insist on a window: a reference device without the window bit is still selected, and
// Windowed() turns false. With no reference device it returns false and leaves the device and the
// windowed state as they were.
TEST(DeviceList, ReferenceFallbackTakesAdapterZerosReferenceDevice) {
    struct Case {
        const char* name;
        bool refPresent;
        bool refWindowBit;
        bool selected;
        bool windowed;
    };
    const Case cases[] = {
        {"windowed reference device", true, true, true, true},
        {"full-screen reference device", true, false, true, false},
        {"no reference device", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEnumeration e;
        e.adapters.push_back(AdapterWithModes({{640, 480, 0, Format::X8R8G8B8}}));
        e.adapters[0].ref.present = c.refPresent;
        if (!c.refWindowBit) e.adapters[0].ref.caps.caps2 = 0;
        CDeviceList list;
        ASSERT_EQ(list.Build(e, kGameOptions, {}).code, gfx::kOk);
        // If Build had already fallen back to the reference device, the checks below could pass
        // without any switch.
        ASSERT_EQ(list.CurrentDevice().type, gfx::DeviceHal);
        EXPECT_EQ(list.SelectReferenceDevice(), c.selected);
        EXPECT_EQ(list.CurrentDevice().type, c.selected ? gfx::DeviceRef : gfx::DeviceHal);
        EXPECT_EQ(list.Windowed(), c.windowed);
    }
}

}  // namespace
