/*
 * Answers adapter queries from plain fields and creates devices that need no display. Adapter 0 is
 * the sole adapter; device queries depend on which types the fields switch on, and the formats
 * asked about play no part. Creating a device logs the request, applies the result preset for its
 * type, then builds a headless or a recording device from the present parameters. Callers set the
 * fields beforehand and read the log and the last device afterwards.
 */
#include "platform/window/RecordingGraphics.h"

#include "platform/graphics/HeadlessDevice.h"

namespace wnd {

bool FixedAdapterEnumeration::Has(uint32_t adapter, gfx::DeviceType type) const {
    if (adapter != 0) return false;
    // Types other than hardware and reference are reported as absent.
    return type == gfx::DeviceHal ? hasHal : type == gfx::DeviceRef && hasRef;
}

gfx::Result FixedAdapterEnumeration::GetAdapterIdentifier(uint32_t adapter, gfx::AdapterIdentifier* identifier) const {
    if (adapter != 0) return gfx::kInvalidCall;
    *identifier = {"Recording adapter", "recording"};
    return gfx::kOk;
}

gfx::Result FixedAdapterEnumeration::GetAdapterDisplayMode(uint32_t adapter, gfx::DisplayMode* mode) const {
    if (adapter != 0) return gfx::kInvalidCall;
    *mode = desktop;
    return gfx::kOk;
}

uint32_t FixedAdapterEnumeration::GetAdapterModeCount(uint32_t adapter) const {
    return adapter == 0 ? static_cast<uint32_t>(modes.size()) : 0;
}

gfx::Result FixedAdapterEnumeration::EnumAdapterModes(uint32_t adapter, uint32_t mode,
                                                      gfx::DisplayMode* displayMode) const {
    // With the two default modes, indices 0 and 1 are valid and 2 is an invalid call.
    if (adapter != 0 || mode >= modes.size()) return gfx::kInvalidCall;
    *displayMode = modes[mode];
    return gfx::kOk;
}

gfx::Result FixedAdapterEnumeration::GetDeviceCaps(uint32_t adapter, gfx::DeviceType type, gfx::Caps* caps) const {
    // An absent type returns before *caps is touched.
    if (!Has(adapter, type)) return gfx::kNotAvailable;
    *caps = {};
    caps->deviceType = type;
    caps->adapterOrdinal = adapter;
    caps->caps2 = gfx::kCaps2CanRenderWindowed;
    // The two types can be given different caps here; the windowed flag above is the same for
    // both.
    caps->primitiveMiscCaps = type == gfx::DeviceHal ? halPrimitiveMiscCaps : refPrimitiveMiscCaps;
    return gfx::kOk;
}

gfx::Result FixedAdapterEnumeration::CheckDeviceType(uint32_t adapter, gfx::DeviceType type, gfx::Format, gfx::Format,
                                                     bool) const {
    return Has(adapter, type) ? gfx::kOk : gfx::kNotAvailable;
}

gfx::Result FixedAdapterEnumeration::CheckDeviceFormat(uint32_t adapter, gfx::DeviceType type, gfx::Format,
                                                       gfx::CheckUsage, gfx::ResourceType, gfx::Format) const {
    return Has(adapter, type) ? gfx::kOk : gfx::kNotAvailable;
}

gfx::Result FixedAdapterEnumeration::CheckDepthStencilMatch(uint32_t adapter, gfx::DeviceType type, gfx::Format,
                                                            gfx::Format, gfx::Format) const {
    return Has(adapter, type) ? gfx::kOk : gfx::kNotAvailable;
}

gfx::Result RecordingGraphicsInterface::CreateDevice(uint32_t ordinal, gfx::DeviceType type, Window*,
                                                     uint32_t behaviourFlags, const PresentParameters& parameters,
                                                     std::unique_ptr<gfx::Device>* device) {
    // Logged before the outcome is known, so failed attempts are in the list too.
    creations.push_back({ordinal, type, behaviourFlags, parameters});
    // Cleared first, so a failed creation leaves the caller with a null device.
    device->reset();
    // The preset results alone decide success; hasHal and hasRef are not consulted, and any type
    // but hardware takes the reference result.
    const gfx::Result result = type == gfx::DeviceHal ? halCreateResult : refCreateResult;
    if (gfx::Failed(result)) return result;

    gfx::RecordingDeviceOptions options;
    options.backBufferWidth = parameters.backBufferWidth;
    options.backBufferHeight = parameters.backBufferHeight;
    options.backBufferFormat = parameters.backBufferFormat;
    options.depthBuffer = parameters.enableAutoDepthStencil;
    adapters.GetDeviceCaps(ordinal, type, &options.caps);
    options.mode = recordMode;
    if (headless) {
        // Cleared so that it does not keep pointing at a recording device from an earlier call.
        lastDevice = nullptr;
        *device = std::make_unique<gfx::HeadlessDevice>(options);
        return gfx::kOk;
    }
    auto made = std::make_unique<gfx::RecordingDevice>(options);
    if (onCreate) onCreate(*made);
    // Taken before the move, which changes the owner but not the object's address; the pointer is
    // valid only until the caller destroys the device.
    lastDevice = made.get();
    *device = std::move(made);
    return gfx::kOk;
}

}  // namespace wnd
