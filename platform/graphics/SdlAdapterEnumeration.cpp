/*
 * Takes a snapshot of SDL's displays and of what the OpenGL renderer can do, then answers adapter,
 * mode and format queries from it. Probe fills the object in one pass: displays and modes first,
 * then a short-lived OpenGL context whose result decides which device types exist. The queries are
 * const and check their adapter index against the stored displays; those about a device go through
 * HasDevice first and then look formats up in fixed tables. Only the current display mode is asked
 * of SDL again, and only while its video subsystem runs.
 */
#include "platform/graphics/SdlAdapterEnumeration.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

namespace gfx {
namespace {

// The OpenGL names and function types are declared here because the functions are fetched at run
// time through SDL; no OpenGL header is included.
constexpr uint32_t kGlRenderer = 0x1F01;
constexpr uint32_t kGlMaxTextureSize = 0x0D33;
using GlGetStringFn = const unsigned char* (*)(uint32_t);
using GlGetIntegervFn = void (*)(uint32_t, int*);

// What the OpenGL device can show, draw into and depth-test with.
constexpr std::array<Format, 3> kDisplayFormats{Format::X8R8G8B8, Format::R5G6B5, Format::X1R5G5B5};
// The display formats plus the two that add alpha to one of them. Windowed back buffers, render
// targets and non-texture resources are all checked against this list.
constexpr std::array<Format, 5> kRenderTargetFormats{Format::X8R8G8B8, Format::A8R8G8B8, Format::R5G6B5,
                                                     Format::X1R5G5B5, Format::A1R5G5B5};
// A4R4G4B4, X4R4G4B4 and A8 are in this list but not among the render targets, so they can be
// sampled but not drawn into.
constexpr std::array<Format, 8> kTextureFormats{Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5,   Format::X1R5G5B5,
                                                Format::A1R5G5B5, Format::A4R4G4B4, Format::X4R4G4B4, Format::A8};
// Only the depth formats every OpenGL 3.3 driver must offer as renderbuffers.
constexpr std::array<Format, 3> kDepthStencilFormats{Format::D16, Format::D24X8, Format::D24S8};

template <size_t N>
bool Contains(const std::array<Format, N>& formats, Format f) {
    return std::find(formats.begin(), formats.end(), f) != formats.end();
}

// The back buffer of a full-screen display shows its own format or the same with alpha.
bool BackBufferFits(Format display, Format backBuffer) {
    // R5G6B5 has no partner with alpha, so it passes only through this equality. X8R8G8B8 with
    // A8R8G8B8 passes below, but the reverse pair does not.
    if (backBuffer == display) return true;
    return (display == Format::X8R8G8B8 && backBuffer == Format::A8R8G8B8) ||
           (display == Format::X1R5G5B5 && backBuffer == Format::A1R5G5B5);
}

// Caps records gain fields over time; this one is set where the record has it.
template <typename C>
void SetVertexProcessingCaps(C& caps, uint32_t bits) {
    // The requires test has to depend on the template parameter: for a record without the field
    // the assignment is then discarded, where in a plain function it would fail to compile.
    if constexpr (requires { caps.vertexProcessingCaps; }) caps.vertexProcessingCaps = bits;
}

// SDL's sizes and rates are signed. They are clamped before the cast because -1 would otherwise
// become 4294967295 and pass Probe's test for a non-empty mode.
DisplayMode ToDisplayMode(const SDL_DisplayMode& m) {
    return {static_cast<uint32_t>(std::max(m.w, 0)), static_cast<uint32_t>(std::max(m.h, 0)),
            static_cast<uint32_t>(std::max(m.refresh_rate, 0)), FormatFromSdlPixelFormat(m.format)};
}

// The defaults describe a failed probe: without a context there is no device, and a texture size
// of 0 means the limit is not known.
struct GlProbe {
    bool context = false;
    std::string renderer;
    uint32_t maxTextureSize = 0;
};

// One hidden window with a 3.3 core context, to learn the renderer; everything is put back.
GlProbe ProbeOpenGl() {
    GlProbe probe;
    constexpr std::array<SDL_GLattr, 3> kAttrs{SDL_GL_CONTEXT_MAJOR_VERSION, SDL_GL_CONTEXT_MINOR_VERSION,
                                               SDL_GL_CONTEXT_PROFILE_MASK};
    // These attributes are SDL-wide state that applies to later windows too, so the caller's
    // values are read before they are overwritten.
    std::array<int, 3> saved{};
    for (size_t i = 0; i < kAttrs.size(); ++i) SDL_GL_GetAttribute(kAttrs[i], &saved[i]);
    // Creating a context makes it current, so the caller's window and context must be remembered
    // before that.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();

    // SDL uses these attributes while creating the window and the context, so they must be set
    // before either exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    if (SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
        if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
            probe.context = true;
            // The functions may be called only while a context is current, which
            // SDL_GL_CreateContext has just seen to.
            auto getString = reinterpret_cast<GlGetStringFn>(SDL_GL_GetProcAddress("glGetString"));
            auto getIntegerv = reinterpret_cast<GlGetIntegervFn>(SDL_GL_GetProcAddress("glGetIntegerv"));
            if (getString) {
                // The string belongs to the driver, so it is copied while the context still
                // exists.
                if (const unsigned char* r = getString(kGlRenderer)) probe.renderer = reinterpret_cast<const char*>(r);
            }
            if (getIntegerv) {
                // If the query writes nothing, the size stays 0 and GetDeviceCaps leaves the
                // texture limits at their defaults.
                int size = 0;
                getIntegerv(kGlMaxTextureSize, &size);
                probe.maxTextureSize = static_cast<uint32_t>(std::max(size, 0));
            }
            SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(window);
    }

    // Runs whether or not the window and context could be made, so a failed probe restores the
    // attributes too.
    for (size_t i = 0; i < kAttrs.size(); ++i) SDL_GL_SetAttribute(kAttrs[i], saved[i]);
    if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
    return probe;
}

}  // namespace

// Decides by pixel type, bit layout and presence of alpha; the order of the channels is not looked
// at. SDL_PIXELFORMAT_RGB565, for example, is a packed 16-bit type with layout 565 and gives
// R5G6B5.
Format FormatFromSdlPixelFormat(uint32_t f) {
    switch (SDL_PIXELTYPE(f)) {
        case SDL_PIXELTYPE_PACKED32:
            // Packed 32-bit types include the 2101010 layouts, which have no code here.
            if (SDL_PIXELLAYOUT(f) != SDL_PACKEDLAYOUT_8888) return Format::Unknown;
            return SDL_ISPIXELFORMAT_ALPHA(f) ? Format::A8R8G8B8 : Format::X8R8G8B8;
        case SDL_PIXELTYPE_PACKED16:
            switch (SDL_PIXELLAYOUT(f)) {
                case SDL_PACKEDLAYOUT_565: return Format::R5G6B5;
                case SDL_PACKEDLAYOUT_1555: return SDL_ISPIXELFORMAT_ALPHA(f) ? Format::A1R5G5B5 : Format::X1R5G5B5;
                case SDL_PACKEDLAYOUT_4444: return SDL_ISPIXELFORMAT_ALPHA(f) ? Format::A4R4G4B4 : Format::X4R4G4B4;
                default: return Format::Unknown;
            }
        case SDL_PIXELTYPE_PACKED8:
            return SDL_PIXELLAYOUT(f) == SDL_PACKEDLAYOUT_332 ? Format::R3G3B2 : Format::Unknown;
        // 24-bit RGB is an array of bytes in SDL, not a packed type, so it is recognised by its
        // three bytes a pixel.
        case SDL_PIXELTYPE_ARRAYU8: return SDL_BYTESPERPIXEL(f) == 3 ? Format::R8G8B8 : Format::Unknown;
        default: return Format::Unknown;
    }
}

// Searches for known names anywhere in the string, ignoring case, so version text around a name
// does no harm. A name that matches nothing, even an empty one, counts as Hardware; Probe
// therefore also requires a context.
RendererClass ClassifyRenderer(std::string_view renderer) {
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // True when at least one listed name occurs in the lower-cased string: "llvmpipe (LLVM 15, 256
    // bits)" misses the slow names and matches the fast one.
    const auto names = [&](std::initializer_list<std::string_view> list) {
        return std::any_of(list.begin(), list.end(),
                           [&](std::string_view name) { return lower.find(name) != std::string::npos; });
    };
    // A layered renderer (ANGLE, zink) names the rasteriser below it; the slow names win.
    if (names({"softpipe", "swrast", "software rasterizer", "swiftshader"})) return RendererClass::SlowReference;
    if (names({"llvmpipe"})) return RendererClass::FastSoftware;
    return RendererClass::Hardware;
}

// The steps from the driver name to the OpenGL probe all need the video subsystem, so it is
// stopped only after the last of them.
SdlAdapterEnumeration SdlAdapterEnumeration::Probe() {
    SdlAdapterEnumeration e;
    const bool wasRunning = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // On failure the result is empty: no adapters, and so no device for any query.
    if (!wasRunning && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return e;

    if (const char* driver = SDL_GetCurrentVideoDriver()) e.videoDriver_ = driver;
    // A negative count, SDL's error result, skips the loop; the OpenGL probe still runs.
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        Display display;
        const char* name = SDL_GetDisplayName(i);
        display.identifier.description = name ? name : "Display " + std::to_string(i);
        display.identifier.driver = e.videoDriver_;
        SDL_DisplayMode mode{};
        // If SDL cannot tell the desktop mode, the default-constructed one stays.
        if (SDL_GetDesktopDisplayMode(i, &mode) == 0) display.desktop = ToDisplayMode(mode);
        const int count = SDL_GetNumDisplayModes(i);
        for (int m = 0; m < count; ++m) {
            if (SDL_GetDisplayMode(i, m, &mode) != 0) continue;
            const DisplayMode d = ToDisplayMode(mode);
            // The offscreen driver lists one empty mode; such entries are not modes.
            if (d.width > 0 && d.height > 0 && d.format != Format::Unknown) display.modes.push_back(d);
        }
        // A display can always show its desktop mode, whether or not its driver lists it.
        if (display.modes.empty() && display.desktop.format != Format::Unknown)
            display.modes.push_back(display.desktop);
        // Each display is stored, even one without modes, so that an adapter number stays equal to
        // SDL's display index. GetAdapterDisplayMode passes it back to SDL.
        e.displays_.push_back(std::move(display));
    }

    const GlProbe gl = ProbeOpenGl();
    e.renderer_ = gl.renderer;
    e.maxTextureSize_ = gl.maxTextureSize;
    e.rendersToWindow_ = gl.context;
    e.hasRef_ = gl.context;
    // With llvmpipe both device types exist; with softpipe only the reference device does; without
    // a context neither does.
    e.hasHal_ = gl.context && ClassifyRenderer(gl.renderer) != RendererClass::SlowReference;

    if (!wasRunning) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return e;
}

// The device flags come from a single probe and hold for every adapter, so the adapter number is
// only checked for range. Device types other than these two are refused.
bool SdlAdapterEnumeration::HasDevice(uint32_t adapter, DeviceType type) const {
    if (adapter >= displays_.size()) return false;
    if (type == DeviceHal) return hasHal_;
    if (type == DeviceRef) return hasRef_;
    return false;
}

uint32_t SdlAdapterEnumeration::GetAdapterCount() const { return static_cast<uint32_t>(displays_.size()); }

Result SdlAdapterEnumeration::GetAdapterIdentifier(uint32_t adapter, AdapterIdentifier* identifier) const {
    if (adapter >= displays_.size() || !identifier) return kInvalidCall;
    *identifier = displays_[adapter].identifier;
    return kOk;
}

Result SdlAdapterEnumeration::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const {
    if (adapter >= displays_.size() || !mode) return kInvalidCall;
    DisplayMode result = displays_[adapter].desktop;
    SDL_DisplayMode live{};
    // There may be fewer displays now than at the probe, so the index is checked against SDL's
    // present count. If any of these tests fails, the stored desktop mode is used.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && static_cast<int>(adapter) < SDL_GetNumVideoDisplays() &&
        SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &live) == 0)
        result = ToDisplayMode(live);
    // The caller's record is written only after this check, so it is untouched when no usable
    // format is known.
    if (result.format == Format::Unknown) return kNotAvailable;
    *mode = result;
    return kOk;
}

uint32_t SdlAdapterEnumeration::GetAdapterModeCount(uint32_t adapter) const {
    // An unknown adapter has 0 modes, so a loop over the count never reaches EnumAdapterModes.
    return adapter < displays_.size() ? static_cast<uint32_t>(displays_[adapter].modes.size()) : 0;
}

Result SdlAdapterEnumeration::EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* displayMode) const {
    // The adapter is tested first because the mode test already indexes displays_ with it. With 3
    // modes the valid numbers are 0 to 2.
    if (adapter >= displays_.size() || mode >= displays_[adapter].modes.size() || !displayMode) return kInvalidCall;
    *displayMode = displays_[adapter].modes[mode];
    return kOk;
}

Result SdlAdapterEnumeration::GetDeviceCaps(uint32_t adapter, DeviceType type, Caps* caps) const {
    if (!caps) return kInvalidCall;
    if (!HasDevice(adapter, type)) return kNotAvailable;
    // The record is built locally and copied out at the end; fields not set here keep the defaults
    // of Caps.
    Caps c;
    c.deviceType = type;
    c.adapterOrdinal = adapter;
    c.caps2 = rendersToWindow_ ? kCaps2CanRenderWindowed : 0;
    // Vertices are transformed and lit by the device's shaders; state can be read back, so the
    // device is not a pure one.
    c.devCaps = kDevCapsHwTransformAndLight;
    c.primitiveMiscCaps = 0;
    if (maxTextureSize_ > 0) {
        c.maxTextureWidth = maxTextureSize_;
        c.maxTextureHeight = maxTextureSize_;
    }
    SetVertexProcessingCaps(c, kVertexProcessingDirectionalLights);
    *caps = c;
    return kOk;
}

Result SdlAdapterEnumeration::CheckDeviceType(uint32_t adapter, DeviceType type, Format displayFormat,
                                              Format backBufferFormat, bool windowed) const {
    if (!HasDevice(adapter, type)) return kNotAvailable;
    // A window shares the desktop, so the display format must equal the desktop's current one,
    // while the back buffer may be any render target format. On an X8R8G8B8 desktop an R5G6B5 back
    // buffer passes here but is refused for full screen.
    if (windowed) {
        DisplayMode desktop;
        if (Failed(GetAdapterDisplayMode(adapter, &desktop)) || desktop.format != displayFormat) return kNotAvailable;
        return Contains(kRenderTargetFormats, backBufferFormat) ? kOk : kNotAvailable;
    }
    if (!Contains(kDisplayFormats, displayFormat)) return kNotAvailable;
    return BackBufferFits(displayFormat, backBufferFormat) ? kOk : kNotAvailable;
}

Result SdlAdapterEnumeration::CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat,
                                                CheckUsage usage, ResourceType resourceType, Format checkFormat) const {
    if (!HasDevice(adapter, type)) return kNotAvailable;
    if (!Contains(kDisplayFormats, adapterFormat)) return kNotAvailable;
    // Stays false for a usage value outside the cases below, which is then reported as not
    // available.
    bool supported = false;
    switch (usage) {
        case CheckUsage::DepthStencil:
            // Depth formats are offered as surfaces only; asking for a D24S8 texture gives
            // kNotAvailable.
            supported = resourceType == ResourceType::Surface && Contains(kDepthStencilFormats, checkFormat);
            break;
        case CheckUsage::RenderTarget: supported = Contains(kRenderTargetFormats, checkFormat); break;
        case CheckUsage::None:
            // A8 is therefore accepted for a texture but refused for a surface.
            supported = resourceType == ResourceType::Texture ? Contains(kTextureFormats, checkFormat)
                                                              : Contains(kRenderTargetFormats, checkFormat);
            break;
    }
    return supported ? kOk : kNotAvailable;
}

Result SdlAdapterEnumeration::CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat,
                                                     Format renderTargetFormat, Format depthStencilFormat) const {
    if (!HasDevice(adapter, type)) return kNotAvailable;
    if (!Contains(kDisplayFormats, adapterFormat)) return kNotAvailable;
    // The two formats are checked independently: each of the five render target formats goes with
    // each of the three depth formats.
    return Contains(kRenderTargetFormats, renderTargetFormat) && Contains(kDepthStencilFormats, depthStencilFormat)
               ? kOk
               : kNotAvailable;
}

}  // namespace gfx
