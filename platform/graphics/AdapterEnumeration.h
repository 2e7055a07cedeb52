#pragma once

// What the machine's display adapters offer, asked in the shape of the old device API's
// enumeration calls: adapters with their desktop mode and display modes, per-type device
// capabilities, and the format checks the display selection makes before any device exists.
// SdlAdapterEnumeration answers for the real machine; tests script their own.

#include <cstdint>
#include <string>

#include "platform/graphics/Format.h"
#include "platform/graphics/Types.h"

namespace gfx {

struct AdapterIdentifier {
    std::string description;
    std::string driver;
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    Format format = Format::Unknown;
};

// Usage and resource type of a CheckDeviceFormat question, numbered as the old API numbers them.
enum class CheckUsage : uint32_t { None = 0, RenderTarget = 0x1, DepthStencil = 0x2 };
enum class ResourceType : uint32_t { Surface = 1, Texture = 3 };

// Vertex-processing capability bit the application's AcceptDevice reads.
constexpr uint32_t kVertexProcessingDirectionalLights = 0x08;

class AdapterEnumeration {
public:
    virtual ~AdapterEnumeration() = default;

    virtual uint32_t GetAdapterCount() const = 0;
    virtual Result GetAdapterIdentifier(uint32_t adapter, AdapterIdentifier* identifier) const = 0;
    // The adapter's current desktop mode, read afresh on every call.
    virtual Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const = 0;

    virtual uint32_t GetAdapterModeCount(uint32_t adapter) const = 0;
    virtual Result EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* displayMode) const = 0;

    // kNotAvailable when the adapter has no device of that type.
    virtual Result GetDeviceCaps(uint32_t adapter, DeviceType type, Caps* caps) const = 0;

    // Can a device of this type show `displayFormat` with a `backBufferFormat` back buffer?
    virtual Result CheckDeviceType(uint32_t adapter, DeviceType type, Format displayFormat, Format backBufferFormat,
                                   bool windowed) const = 0;
    // Can a resource of `checkFormat` be created for this use on an adapter showing `adapterFormat`?
    virtual Result CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, CheckUsage usage,
                                     ResourceType resourceType, Format checkFormat) const = 0;
    // Can `depthStencilFormat` be used together with a `renderTargetFormat` render target?
    virtual Result CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat,
                                          Format renderTargetFormat, Format depthStencilFormat) const = 0;
};

}  // namespace gfx
