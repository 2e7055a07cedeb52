/*
 * Answers adapter and device queries by looking them up in plain vectors, so selection code can be
 * run without real graphics hardware. A query names an adapter by its index in the list; the
 * device queries also give a type, which Find turns into the scripted device or null, and null is
 * answered with kNotAvailable. Output parameters are written on success and left alone on failure.
 * Nothing is cached, so a test may change the script between two calls and the next answer follows
 * it.
 */
#pragma once

// An adapter enumeration whose answers a test writes down: adapters with their desktop mode and
// display modes, and per device type what it can show and which depth formats it has.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/AdapterEnumeration.h"

// The defaults describe a capable device: present, accepting every format in full screen, with
// three depth formats that match any render target. A test writes down just what differs.
struct ScriptedDevice {
    bool present = true;
    gfx::Caps caps = WindowedHardwareCaps();
    // Formats CheckDeviceType refuses; all others are accepted.
    std::vector<gfx::Format> unsupportedFormats;
    // Depth formats supported as surfaces, and (render target, depth) pairs that do not match.
    std::vector<gfx::Format> depthFormats{gfx::Format::D16, gfx::Format::D24X8, gfx::Format::D24S8};
    // The order inside a pair matters: {R5G6B5, D16} refuses D16 under an R5G6B5 target and leaves
    // D16 usable with other targets.
    std::vector<std::pair<gfx::Format, gfx::Format>> unmatchedDepth;

    static gfx::Caps WindowedHardwareCaps() {
        gfx::Caps c;
        c.caps2 = gfx::kCaps2CanRenderWindowed;
        c.devCaps = gfx::kDevCapsHwTransformAndLight;
        return c;
    }
};

// The mode list starts empty, so an adapter reports zero display modes until a test adds some.
// Both devices start with the same capabilities, the reference one included.
struct ScriptedAdapter {
    std::string description = "Scripted adapter";
    gfx::DisplayMode desktop{1024, 768, 60, gfx::Format::X8R8G8B8};
    // When false, the desktop mode query fails as it does for an adapter index out of range.
    bool desktopReadable = true;
    std::vector<gfx::DisplayMode> modes;
    ScriptedDevice hal;
    ScriptedDevice ref;
};

class ScriptedEnumeration final : public gfx::AdapterEnumeration {
public:
    std::vector<ScriptedAdapter> adapters;

    uint32_t GetAdapterCount() const override { return static_cast<uint32_t>(adapters.size()); }

    gfx::Result GetAdapterIdentifier(uint32_t a, gfx::AdapterIdentifier* id) const override {
        if (a >= adapters.size()) return gfx::kInvalidCall;
        id->description = adapters[a].description;
        id->driver = "scripted";
        return gfx::kOk;
    }
    gfx::Result GetAdapterDisplayMode(uint32_t a, gfx::DisplayMode* mode) const override {
        if (a >= adapters.size() || !adapters[a].desktopReadable) return gfx::kNotAvailable;
        *mode = adapters[a].desktop;
        return gfx::kOk;
    }
    uint32_t GetAdapterModeCount(uint32_t a) const override {
        return a < adapters.size() ? static_cast<uint32_t>(adapters[a].modes.size()) : 0;
    }
    gfx::Result EnumAdapterModes(uint32_t a, uint32_t m, gfx::DisplayMode* mode) const override {
        if (a >= adapters.size() || m >= adapters[a].modes.size()) return gfx::kInvalidCall;
        *mode = adapters[a].modes[m];
        return gfx::kOk;
    }
    gfx::Result GetDeviceCaps(uint32_t a, gfx::DeviceType type, gfx::Caps* caps) const override {
        const ScriptedDevice* d = Find(a, type);
        if (!d) return gfx::kNotAvailable;
        *caps = d->caps;
        // Type and ordinal are set after the copy, which would otherwise overwrite them. They
        // follow the query, so a script need not fill them in.
        caps->deviceType = type;
        caps->adapterOrdinal = a;
        return gfx::kOk;
    }
    gfx::Result CheckDeviceType(uint32_t a, gfx::DeviceType type, gfx::Format display, gfx::Format backBuffer,
                                bool windowed) const override {
        const ScriptedDevice* d = Find(a, type);
        // Windowed requests are refused whatever the capabilities say, and the back buffer must
        // have the display's format: X8R8G8B8 on X8R8G8B8 passes, R5G6B5 on X8R8G8B8 does not.
        if (!d || windowed || display != backBuffer || Has(d->unsupportedFormats, display)) return gfx::kNotAvailable;
        return gfx::kOk;
    }
    gfx::Result CheckDeviceFormat(uint32_t a, gfx::DeviceType type, gfx::Format, gfx::CheckUsage usage,
                                  gfx::ResourceType resourceType, gfx::Format check) const override {
        const ScriptedDevice* d = Find(a, type);
        // Depth-stencil surfaces are the one use scripted here; a question about any other use or
        // resource type is refused.
        if (!d || usage != gfx::CheckUsage::DepthStencil || resourceType != gfx::ResourceType::Surface)
            return gfx::kNotAvailable;
        return Has(d->depthFormats, check) ? gfx::kOk : gfx::kNotAvailable;
    }
    gfx::Result CheckDepthStencilMatch(uint32_t a, gfx::DeviceType type, gfx::Format, gfx::Format renderTarget,
                                       gfx::Format depth) const override {
        const ScriptedDevice* d = Find(a, type);
        if (!d) return gfx::kNotAvailable;
        // Pairs match unless listed. Whether the device supports the depth format at all is not
        // looked at here; that is CheckDeviceFormat's answer.
        const bool unmatched = std::find(d->unmatchedDepth.begin(), d->unmatchedDepth.end(),
                                         std::make_pair(renderTarget, depth)) != d->unmatchedDepth.end();
        return unmatched ? gfx::kNotAvailable : gfx::kOk;
    }

private:
    static bool Has(const std::vector<gfx::Format>& list, gfx::Format f) {
        return std::find(list.begin(), list.end(), f) != list.end();
    }
    // The pointer leads into the adapters vector, so it holds until that vector is changed; the
    // callers use it within one query.
    const ScriptedDevice* Find(uint32_t a, gfx::DeviceType type) const {
        if (a >= adapters.size()) return nullptr;
        const ScriptedDevice& d = type == gfx::DeviceHal ? adapters[a].hal : adapters[a].ref;
        // The line above takes the reference device for any type that is not hardware, so other
        // types have to be turned away here.
        if (type != gfx::DeviceHal && type != gfx::DeviceRef) return nullptr;
        return d.present ? &d : nullptr;
    }
};
