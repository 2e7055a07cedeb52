#pragma once

// The GLSL programs of the OpenGL device: one program emulating the fixed-function vertex and
// pixel state, and the wrapping of game-supplied vertex shaders written against the old register
// model (inputs v0..v15, `uniform vec4 c[96]`, output oD0, clip-space z from 0 to w).

#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace gfx {

// Compiles and links; 0 with the compiler's log in *log on failure.
GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log);

// `zToGl`: the context lacks clip control, so clip z is moved from [0, w] to [-w, w] in the shader.
std::string FixedVertexSource(bool zToGl);
std::string FixedFragmentSource();
std::string ShaderPathFragmentSource();
// The game's shader with its `main` renamed and a `main` around it that applies the half-pixel
// offset and the depth convention. False when the text has no `void main(`.
bool WrapGameVertexShader(std::string_view source, bool zToGl, std::string* out);

}  // namespace gfx
