#pragma once

// The single rules the device list is built from: which behaviour flags a device is created
// with, which depth-stencil format goes with a display format, how modes are ordered and which
// mode a device starts in.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/graphics/AdapterEnumeration.h"

// Behaviour flags a device is created with.
constexpr uint32_t kBehaviorSoftwareVertexProcessing = 0x20;
constexpr uint32_t kBehaviorHardwareVertexProcessing = 0x40;
constexpr uint32_t kBehaviorMixedVertexProcessing = 0x80;
constexpr uint32_t kBehaviorPureDevice = 0x10;

// The application's say on a combination; a negative result rejects it.
using AcceptDeviceFn = std::function<gfx::Result(const gfx::Caps& caps, uint32_t behavior, gfx::Format format)>;

struct SelectionMode {
    uint32_t width = 0;
    uint32_t height = 0;
    gfx::Format format = gfx::Format::Unknown;
    uint32_t behavior = 0;
    gfx::Format depthStencilFormat = gfx::Format::Unknown;
};

// Offers PURE|HARDWARE, HARDWARE, MIXED (hardware transform and lighting only, pure first when
// the device is pure) and then SOFTWARE; returns the first accepted, or 0 when none is. An empty
// `accept` accepts everything.
uint32_t ChooseBehavior(const gfx::Caps& caps, gfx::Format format, const AcceptDeviceFn& accept);

// The first depth-stencil format, among D16, D15S1, D24X8, D24S8, D24X4S4, D32 as the minimum
// depth and stencil bits allow them, that the device supports for `format` both as a surface
// and as a match for that render-target format; Format::Unknown when none is.
gfx::Format FindDepthStencilFormat(const gfx::AdapterEnumeration& enumeration, uint32_t adapter, gfx::DeviceType type,
                                   gfx::Format format, uint32_t minDepthBits, uint32_t minStencilBits);

// Format by descending numeric value, then width, then height.
bool ModeSortsBefore(const gfx::DisplayMode& a, const gfx::DisplayMode& b);

// The first 640 x 480 mode in a 16-bit format; else the last 640 x 480 mode; else mode 0.
uint32_t ChooseCurrentMode(std::span<const SelectionMode> modes);
