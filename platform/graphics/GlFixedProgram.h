#pragma once

// The program that emulates the fixed-function state: its builds (one generic build with every
// setting a uniform, and one per texture-stage setting in use with the stage folded in), the
// choice of build for the current state, and the uniforms it takes from the device state.

#include <epoxy/gl.h>

#include <array>
#include <map>
#include <string>
#include <tuple>

#include "platform/graphics/GlFrameRecord.h"
#include "platform/graphics/VertexLayout.h"

namespace gfx {

// What differs between the draws of a merged multi-draw: a software rasteriser gathers an array
// read at the draw number lane by lane, so a build reads from arrays only what differs.
enum class MergedVaries : uint32_t { World, Material };

// The values a build of the program was last given, so that only changed ones are sent.
struct FixedUniformValues {
    float worldViewProj[16], normalMatrix[9];
    GLint flags[7];  // transformed, lighting, normalize, vertex diffuse, vertex ambient, has diffuse, lights
    float screen[4];
    float material[12], globalAmbient[3];
    float lights[3][kMaxLights * 3];
    GLint stage[8];
    float textureFactor[4], alphaRef;
};

// One build of the program and where its uniforms are (-1 for those a build has made
// constants: setting them is then a no-op).
struct FixedLocations {
    GLuint program = 0;
    GLint worldViewProj, normalMatrix, transformed, screenSize, pixelOffset, lighting, normalize, vertexDiffuseMaterial,
        vertexAmbientMaterial, hasDiffuse, matDiffuse, matAmbient, matEmissive, globalAmbient, lightCount,
        lightDirection, lightDiffuse, lightAmbient;
    GLint texture, hasTexture, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, textureFactor, alphaFunc,
        alphaRef;
    // A build for merged draws: how many draws a multi-draw may hold, and its per-draw arrays.
    uint32_t merged = 0;
    MergedVaries varies = MergedVaries::World;
    GLint worldViewProjs, normalMatrices, materials;
    // What the program holds; valid once set.
    mutable FixedUniformValues last{};
    mutable bool lastValid = false;

    void Locate();
};

// Texture stage 0 and the alpha test as a fragment program sees them: has texture, colour op
// and arguments, alpha op and arguments, alpha function (0: no test).
using StageKey = std::array<GLint, 8>;
// The vertex settings a build may fold in: transformed, lighting, normalize, diffuse and ambient
// material from the vertex colour, has a vertex colour, light count.
using VertexKey = std::array<GLint, 7>;

StageKey CurrentStageKey(const GlDrawSnapshot& state);
VertexKey CurrentVertexKey(const GlDrawSnapshot& state, const FvfLayout& layout);
// The alpha function both programs test with (the old comparison number): 0 when the test is off.
GLint AlphaTestFunc(const GlDrawSnapshot& state);

class GlFixedProgram {
public:
    GlFixedProgram() = default;
    GlFixedProgram(const GlFixedProgram&) = delete;
    GlFixedProgram& operator=(const GlFixedProgram&) = delete;
    ~GlFixedProgram();

    // Builds the generic program; false with the compiler's log in *log.
    bool Build(bool zToGl, std::string* log);
    // The build for a stage and vertex setting, made on first use; the generic build when the
    // setting is unusual, there are already many builds, or the build failed (a failure is not
    // retried).
    const FixedLocations& ForSettings(StageKey key, const VertexKey& vertex);
    // The build for multi-draws of up to `draws` merged draws with that setting, made on first
    // use; nullptr where ForSettings would give the generic build. Needs the context's
    // ARB_shader_draw_parameters.
    const FixedLocations* ForMergedDraws(StageKey key, const VertexKey& vertex, uint32_t draws, MergedVaries varies);

private:
    const FixedLocations* Find(StageKey key, const VertexKey& vertex, uint32_t merged, MergedVaries varies);

    std::string vertexSource_;
    FixedLocations generic_;
    std::map<std::tuple<StageKey, VertexKey, uint32_t, MergedVaries>, FixedLocations> builds_;
};

// Sets every uniform of `p` from the state: transforms, lighting, material, lights and stage 0
// as `stage` gives it. `layout` is the current vertex format; the back buffer size places
// pre-transformed vertices and the half-pixel offset.
void SetFixedUniforms(const FixedLocations& p, const GlDrawSnapshot& state, const FvfLayout& layout,
                      const StageKey& stage, uint32_t backBufferWidth, uint32_t backBufferHeight);
// Sets the per-draw arrays of a build for merged draws: each draw's matrices and material, with
// the values SetFixedUniforms gives a single draw. Uniform components a draw takes: 40.
constexpr uint32_t kMergedDrawComponents = 40;
void SetMergedDrawUniforms(const FixedLocations& p, const GlDrawSnapshot* const* draws, uint32_t count);

}  // namespace gfx
