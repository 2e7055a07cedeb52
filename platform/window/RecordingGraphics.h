#pragma once

// A graphics interface without a display: one adapter with a fixed desktop mode, hardware and
// reference devices that can both render windowed, and devices that are recording devices. The
// simulator runs on it (headless devices); tests choose which device types exist and which creations fail.

#include <functional>
#include <vector>

#include "platform/graphics/RecordingDevice.h"
#include "platform/window/GraphicsInterface.h"

namespace wnd {

class FixedAdapterEnumeration final : public gfx::AdapterEnumeration {
public:
    gfx::DisplayMode desktop{1024, 768, 60, gfx::Format::X8R8G8B8};
    std::vector<gfx::DisplayMode> modes{{640, 480, 60, gfx::Format::X8R8G8B8}, {1024, 768, 60, gfx::Format::X8R8G8B8}};
    bool hasHal = true;
    bool hasRef = true;
    uint32_t halPrimitiveMiscCaps = 0;
    uint32_t refPrimitiveMiscCaps = 0;

    uint32_t GetAdapterCount() const override { return 1; }
    gfx::Result GetAdapterIdentifier(uint32_t adapter, gfx::AdapterIdentifier* identifier) const override;
    gfx::Result GetAdapterDisplayMode(uint32_t adapter, gfx::DisplayMode* mode) const override;
    uint32_t GetAdapterModeCount(uint32_t adapter) const override;
    gfx::Result EnumAdapterModes(uint32_t adapter, uint32_t mode, gfx::DisplayMode* displayMode) const override;
    gfx::Result GetDeviceCaps(uint32_t adapter, gfx::DeviceType type, gfx::Caps* caps) const override;
    gfx::Result CheckDeviceType(uint32_t adapter, gfx::DeviceType type, gfx::Format displayFormat,
                                gfx::Format backBufferFormat, bool windowed) const override;
    gfx::Result CheckDeviceFormat(uint32_t adapter, gfx::DeviceType type, gfx::Format adapterFormat,
                                  gfx::CheckUsage usage, gfx::ResourceType resourceType,
                                  gfx::Format checkFormat) const override;
    gfx::Result CheckDepthStencilMatch(uint32_t adapter, gfx::DeviceType type, gfx::Format adapterFormat,
                                       gfx::Format renderTargetFormat, gfx::Format depthStencilFormat) const override;

private:
    bool Has(uint32_t adapter, gfx::DeviceType type) const;
};

class RecordingGraphicsInterface final : public GraphicsInterface {
public:
    struct Creation {
        uint32_t ordinal;
        gfx::DeviceType type;
        uint32_t behaviourFlags;
        PresentParameters parameters;
    };

    const gfx::AdapterEnumeration& Adapters() const override { return adapters; }
    gfx::Result CreateDevice(uint32_t ordinal, gfx::DeviceType type, Window* focusWindow, uint32_t behaviourFlags,
                             const PresentParameters& parameters, std::unique_ptr<gfx::Device>* device) override;

    FixedAdapterEnumeration adapters;
    // Results of CreateDevice per type (kOk: a recording device is made).
    gfx::Result halCreateResult = gfx::kOk;
    gfx::Result refCreateResult = gfx::kOk;
    gfx::RecordMode recordMode = gfx::RecordMode::All;
    // Devices that record and check nothing (gfx::HeadlessDevice) instead of recording devices;
    // onCreate and lastDevice are then not used.
    bool headless = false;
    // Called with every device made, before it is handed out.
    std::function<void(gfx::RecordingDevice&)> onCreate;

    std::vector<Creation> creations;
    // The last device made; owned by the caller of CreateDevice.
    gfx::RecordingDevice* lastDevice = nullptr;
};

}  // namespace wnd
