/*
 * Opens a hidden window and makes an OpenGL 3.3 core context current on it. Once the object
 * exists, its destructor undoes whatever steps succeeded, so most failures need only return.
 */
#include "platform/graphics/GlContext.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace gfx {

std::unique_ptr<GlContext> GlContext::Create(std::string* error) {
    auto fail = [error](const std::string& what) -> std::unique_ptr<GlContext> {
        if (error) *error = "OpenGL 3.3 core is not available: " + what;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("video start failed: ") + SDL_GetError());
    std::unique_ptr<GlContext> ctx(new GlContext());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    ctx->window_ = SDL_CreateWindow("Helixmere GL", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!ctx->window_) {
        // The message is copied first because shutting SDL's video down may replace it. The
        // shutdown is done here since the destructor does it only when there is a window.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no window: " + why);
    }
    ctx->context_ = SDL_GL_CreateContext(ctx->window_);
    if (!ctx->context_) return fail(std::string("no context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(ctx->window_, ctx->context_);
    // Needs the context to be current; epoxy reports 3.3 as 33.
    if (epoxy_gl_version() < 33) return fail("the context offers only OpenGL " + std::to_string(epoxy_gl_version()));
    return ctx;
}

GlContext::~GlContext() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void GlContext::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

}  // namespace gfx
