/*
 * Creates OpenGL devices and owns the context they draw with. A window with a native SDL handle
 * gets a context of its own, and without one a hidden offscreen context is used. Only one context
 * is held at a time: each CreateDevice call drops the previous one first, and a failed call leaves
 * none behind. The interface also holds a reference on SDL's video subsystem for as long as it
 * lives.
 */
#include "platform/window/GlGraphics.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/graphics/GlContext.h"
#include "platform/graphics/GlDevice.h"
#include "platform/graphics/SdlAdapterEnumeration.h"
#include "platform/window/Window.h"

namespace wnd {
namespace {

class GlGraphicsInterface final : public GraphicsInterface {
public:
    GlGraphicsInterface(gfx::SdlAdapterEnumeration adapters, bool vsync)
        : adapters_(std::move(adapters)), vsync_(vsync) {
        // Remembered so that the destructor gives back only a reference that was really taken; SDL
        // counts starts and quits.
        videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~GlGraphicsInterface() override {
        // The context goes first, since it depends on the video subsystem that is shut down next.
        ReleaseContext();
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const gfx::AdapterEnumeration& Adapters() const override { return adapters_; }

    gfx::Result CreateDevice(uint32_t, gfx::DeviceType type, Window* focusWindow, uint32_t,
                             const PresentParameters& parameters, std::unique_ptr<gfx::Device>* device) override {
        // Cleared up front, so every failing return leaves the caller with a null device.
        device->reset();
        // A device made earlier is gone by now (the shell releases it before creating another).
        ReleaseContext();
        // The reference type is the same device on Mesa's software rasteriser.
        if (type == gfx::DeviceRef) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);

        Window* window = parameters.deviceWindow ? parameters.deviceWindow : focusWindow;
        auto* sdl = window ? static_cast<SDL_Window*>(window->NativeHandle()) : nullptr;
        gfx::GlPresentTarget* target = nullptr;
        std::string error;
        if (sdl != nullptr) {
            // SDL reads these attributes when it creates the context, so they must be set before
            // that call.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            context_ = SDL_GL_CreateContext(sdl);
            if (context_ == nullptr) return Fail(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
            // Kept because ReleaseContext needs the window to unbind the context.
            contextWindow_ = sdl;
            // The swap interval applies to the current context, so the context is bound before it
            // is set.
            SDL_GL_MakeCurrent(sdl, context_);
            // Frames are paced by the loop; presenting waits for the display only when asked.
            SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
            // On the offscreen path `target` stays null.
            target = window->PresentTarget();
        } else {
            // A window without a surface: draw offscreen on a hidden context.
            offscreen_ = gfx::GlContext::Create(&error);
            if (!offscreen_) return Fail(error);
        }

        gfx::GlDeviceOptions options;
        options.backBufferWidth = parameters.backBufferWidth;
        options.backBufferHeight = parameters.backBufferHeight;
        options.depthBuffer = parameters.enableAutoDepthStencil;
        options.deviceType = type;
        // For comparing pictures: HELIXMERE_GL_MERGE_DRAWS=0 draws every draw on its own.
        const char* merge = std::getenv("HELIXMERE_GL_MERGE_DRAWS");
        // Merging stays on when the variable is unset or holds anything other than exactly "0".
        options.mergeDraws = merge == nullptr || std::strcmp(merge, "0") != 0;
        std::unique_ptr<gfx::GlDevice> made;
        const gfx::Result r = gfx::GlDevice::Create(options, target, &made, &error);
        if (gfx::Failed(r)) {
            // No device will use the new context, so it is dropped at once rather than at the next
            // call.
            ReleaseContext();
            std::fprintf(stderr, "helixmere: OpenGL device: %s\n", error.c_str());
            return r;
        }
        *device = std::move(made);
        return gfx::kOk;
    }

private:
    // Can be called before any context exists, as ReleaseContext skips what is null.
    gfx::Result Fail(const std::string& why) {
        std::fprintf(stderr, "helixmere: %s\n", why.c_str());
        ReleaseContext();
        return gfx::kNotAvailable;
    }

    void ReleaseContext() {
        if (context_ != nullptr) {
            // The context is unbound before it is deleted. Resetting the members afterwards makes
            // a repeated call harmless, which matters because creation, failure and destruction
            // all come through here.
            SDL_GL_MakeCurrent(contextWindow_, nullptr);
            SDL_GL_DeleteContext(context_);
        }
        context_ = nullptr;
        contextWindow_ = nullptr;
        offscreen_.reset();
    }

    gfx::SdlAdapterEnumeration adapters_;
    bool vsync_ = false;
    bool videoStarted_ = false;
    SDL_GLContext context_ = nullptr;
    SDL_Window* contextWindow_ = nullptr;
    std::unique_ptr<gfx::GlContext> offscreen_;
};

}  // namespace

std::unique_ptr<GraphicsInterface> CreateGlGraphicsInterface(bool vsync) {
    // Probing the adapters needs video running. If nothing else has started it, the count goes to
    // 1 here, to 2 in the constructor and back to 1 at the quit, so video doesn't stop in between.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    auto graphics = std::make_unique<GlGraphicsInterface>(gfx::SdlAdapterEnumeration::Probe(), vsync);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the interface holds its own reference
    return graphics;
}

}  // namespace wnd
