#pragma once

// The graphics interface devices are created through, in the shape of the old API's root
// object: what each adapter offers (the adapter enumeration) and CreateDevice with present
// parameters. Implemented over OpenGL (the hardware driver, or
// Mesa's software rasteriser for the reference type) and over the recording device.

#include <cstdint>
#include <memory>

#include "platform/graphics/AdapterEnumeration.h"
#include "platform/graphics/Device.h"

namespace wnd {

class Window;

enum class SwapEffect : uint32_t { Discard = 1, Flip = 2, Copy = 3 };

struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    gfx::Format backBufferFormat = gfx::Format::Unknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;
    SwapEffect swapEffect = SwapEffect::Discard;
    Window* deviceWindow = nullptr;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    gfx::Format autoDepthStencilFormat = gfx::Format::Unknown;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t fullScreenPresentationInterval = 0;
};

class GraphicsInterface {
public:
    virtual ~GraphicsInterface() = default;

    // What the adapters offer, for the display selection.
    virtual const gfx::AdapterEnumeration& Adapters() const = 0;

    // Creates a device of `type` on adapter `ordinal` for `parameters.deviceWindow`.
    virtual gfx::Result CreateDevice(uint32_t ordinal, gfx::DeviceType type, Window* focusWindow,
                                     uint32_t behaviourFlags, const PresentParameters& parameters,
                                     std::unique_ptr<gfx::Device>* device) = 0;
};

}  // namespace wnd
