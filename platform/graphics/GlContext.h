#pragma once

// A hidden SDL window with an OpenGL 3.3 core context, for tests, tools and the simulator
// (works on SDL's offscreen driver and under Xvfb).

#include <memory>
#include <string>

struct SDL_Window;

namespace gfx {

class GlContext {
public:
    // nullptr, with the reason in *error, when no such context can be made.
    static std::unique_ptr<GlContext> Create(std::string* error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    void MakeCurrent();

private:
    GlContext() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace gfx
