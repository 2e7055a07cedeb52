/*
 * Holds the decisions used while the device list is built, as functions without state of their
 * own. Two of them try candidates in a fixed order of preference and return the first that passes,
 * with 0 or Format::Unknown meaning none did. The other two work together: the starting mode is
 * found by position, so its result depends on the modes having been sorted first.
 */
#include "shell/DeviceSelection.h"

#include <array>

namespace {

constexpr uint32_t kModeWidth = 640;
constexpr uint32_t kModeHeight = 480;

bool IsSixteenBit(gfx::Format f) {
    return f == gfx::Format::R5G6B5 || f == gfx::Format::X1R5G5B5 || f == gfx::Format::A1R5G5B5;
}

}  // namespace

uint32_t ChooseBehavior(const gfx::Caps& caps, gfx::Format format, const AcceptDeviceFn& accept) {
    std::array<uint32_t, 4> offers{};
    size_t count = 0;
    // A device with hardware transform and lighting but no pure support is offered 0x40, 0x80,
    // then 0x20; a pure one gets 0x50 in front, which fills all four slots.
    if (caps.devCaps & gfx::kDevCapsHwTransformAndLight) {
        if (caps.devCaps & gfx::kDevCapsPureDevice)
            offers[count++] = kBehaviorPureDevice | kBehaviorHardwareVertexProcessing;
        offers[count++] = kBehaviorHardwareVertexProcessing;
        offers[count++] = kBehaviorMixedVertexProcessing;
    }
    offers[count++] = kBehaviorSoftwareVertexProcessing;

    for (size_t i = 0; i < count; ++i) {
        if (!accept || gfx::Succeeded(accept(caps, offers[i], format))) return offers[i];
    }
    // Cannot be mistaken for an offer, since each offer has at least one bit set.
    return 0;
}

gfx::Format FindDepthStencilFormat(const gfx::AdapterEnumeration& enumeration, uint32_t adapter, gfx::DeviceType type,
                                   gfx::Format format, uint32_t minDepthBits, uint32_t minStencilBits) {
    const uint32_t d = minDepthBits;
    const uint32_t s = minStencilBits;
    std::array<gfx::Format, 6> candidates{};
    size_t count = 0;
    // With 16 depth bits and no stencil the candidates are D16, D24X8, D24S8, D24X4S4 and D32;
    // D15S1 falls one depth bit short. Asking for 24 and 8 leaves D24S8 alone, and more than 8
    // stencil bits leaves nothing.
    if (d <= 16 && s == 0) candidates[count++] = gfx::Format::D16;
    if (d <= 15 && s <= 1) candidates[count++] = gfx::Format::D15S1;
    if (d <= 24) {
        if (s == 0) candidates[count++] = gfx::Format::D24X8;
        if (s <= 8) candidates[count++] = gfx::Format::D24S8;
        if (s <= 4) candidates[count++] = gfx::Format::D24X4S4;
    }
    if (d <= 32 && s == 0) candidates[count++] = gfx::Format::D32;

    for (size_t i = 0; i < count; ++i) {
        const gfx::Format ds = candidates[i];
        if (gfx::Succeeded(enumeration.CheckDeviceFormat(adapter, type, format, gfx::CheckUsage::DepthStencil,
                                                         gfx::ResourceType::Surface, ds)) &&
            gfx::Succeeded(enumeration.CheckDepthStencilMatch(adapter, type, format, format, ds)))
            return ds;
    }
    return gfx::Format::Unknown;
}

// Equal modes compare false both ways, as std::sort requires of its ordering.
bool ModeSortsBefore(const gfx::DisplayMode& a, const gfx::DisplayMode& b) {
    if (a.format != b.format) return static_cast<uint32_t>(a.format) > static_cast<uint32_t>(b.format);
    if (a.width != b.width) return a.width < b.width;
    return a.height < b.height;
}

uint32_t ChooseCurrentMode(std::span<const SelectionMode> modes) {
    uint32_t current = 0;
    for (uint32_t i = 0; i < modes.size(); ++i) {
        // A match that is not 16-bit is remembered but the search goes on. With such matches at 2
        // and 5 the result is 5; a 16-bit match at 7 would replace it and end the loop.
        if (modes[i].width == kModeWidth && modes[i].height == kModeHeight) {
            current = i;
            if (IsSixteenBit(modes[i].format)) break;
        }
    }
    return current;
}
