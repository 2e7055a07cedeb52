#pragma once

// The machine's adapters as SDL and OpenGL show them: every display SDL sees is an adapter,
// with its desktop mode and display modes. The devices follow the OpenGL renderer as it is:
// a hardware driver, and Mesa's llvmpipe (software, but it draws the 480 x 360 frame well
// within its 25 ms), are the hardware device (HAL); the reference device (REF) is the same
// OpenGL device on a software rasteriser and is always there with a context. A renderer that
// is one of the slow reference rasterisers (Mesa's softpipe, the old swrast) is offered as REF
// only, so the selection starts on it with "no hardware device" as the reason and the
// switching-to-reference warning appears only where it is true. SDL's offscreen video driver is
// the same Mesa without a display and follows its renderer too. With no OpenGL at all (SDL's
// dummy driver) there is no device.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/AdapterEnumeration.h"

namespace gfx {

// Maps an SDL pixel format (SDL_PIXELFORMAT_*) to the format code: 32-bit packed formats to
// X8R8G8B8 or A8R8G8B8, 24-bit to R8G8B8, 16-bit 565 / 1555 / 4444 and 8-bit 332 to their codes;
// anything else to Format::Unknown.
Format FormatFromSdlPixelFormat(uint32_t sdlFormat);

// What a GL_RENDERER string names. FastSoftware is a software rasteriser known to reach the
// frame budget (llvmpipe, also under zink on lavapipe, whose name it keeps). SlowReference is a
// reference rasteriser: softpipe, swrast ("Software Rasterizer"), and SwiftShader, which gives
// a desktop OpenGL 3.3 context only through a translation layer and is not known to keep up.
enum class RendererClass { Hardware, FastSoftware, SlowReference };
RendererClass ClassifyRenderer(std::string_view renderer);

class SdlAdapterEnumeration final : public AdapterEnumeration {
public:
    // Reads the displays, their modes and the OpenGL driver once. Starts SDL's video subsystem
    // for the duration when it is not running (and leaves it as it found it). The OpenGL driver is
    // probed with a hidden window and a 3.3 core context; the GL attributes are restored.
    static SdlAdapterEnumeration Probe();

    const std::string& VideoDriver() const { return videoDriver_; }
    // GL_RENDERER of the probe context; empty when no context could be made.
    const std::string& Renderer() const { return renderer_; }
    bool HasHardwareDevice() const { return hasHal_; }
    bool HasReferenceDevice() const { return hasRef_; }

    uint32_t GetAdapterCount() const override;
    Result GetAdapterIdentifier(uint32_t adapter, AdapterIdentifier* identifier) const override;
    // Live from SDL while its video subsystem runs; otherwise the mode read at the probe.
    Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const override;
    uint32_t GetAdapterModeCount(uint32_t adapter) const override;
    Result EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* displayMode) const override;
    Result GetDeviceCaps(uint32_t adapter, DeviceType type, Caps* caps) const override;
    Result CheckDeviceType(uint32_t adapter, DeviceType type, Format displayFormat, Format backBufferFormat,
                           bool windowed) const override;
    Result CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, CheckUsage usage,
                             ResourceType resourceType, Format checkFormat) const override;
    Result CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat, Format renderTargetFormat,
                                  Format depthStencilFormat) const override;

private:
    struct Display {
        AdapterIdentifier identifier;
        DisplayMode desktop;
        std::vector<DisplayMode> modes;
    };

    bool HasDevice(uint32_t adapter, DeviceType type) const;

    std::vector<Display> displays_;
    std::string videoDriver_;
    std::string renderer_;
    bool hasHal_ = false;
    bool hasRef_ = false;
    bool rendersToWindow_ = false;
    uint32_t maxTextureSize_ = 0;
};

}  // namespace gfx
