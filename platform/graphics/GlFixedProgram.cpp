#include "platform/graphics/GlFixedProgram.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/graphics/GlShaders.h"
#include "platform/graphics/GlTranslate.h"
#include "platform/graphics/MathUtil.h"

namespace gfx {

namespace {

// More builds than this and the stage state is unusual: the rest share the generic build.
constexpr size_t kMaxStageBuilds = 64;

// Settings that take the same path share a key; false when a value is outside what a build
// of the program is made for.
bool NormalizedStageKey(StageKey* key) {
    for (GLint v : *key) {
        if (v < 0 || v > 255) return false;
    }
    StageKey& k = *key;
    constexpr GLint kDisable = TopDisable, kAlways = CmpAlways;
    if (k[0] == 0 || k[1] == kDisable) k = {0, kDisable, 0, 0, 0, 0, 0, k[7]};  // the diffuse colour passes
    if (k[4] == kDisable) k[5] = k[6] = 0;                                      // alpha from the diffuse colour
    if (k[7] >= kAlways) k[7] = 0;                                              // "always" passes like no test
    return true;
}

std::string StageDefines(const StageKey& k) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "#define HX_STAGE\n#define HX_HAS_TEXTURE %s\n#define HX_COLOR_OP %d\n#define HX_COLOR_ARG1 %d\n"
                  "#define HX_COLOR_ARG2 %d\n#define HX_ALPHA_OP %d\n#define HX_ALPHA_ARG1 %d\n"
                  "#define HX_ALPHA_ARG2 %d\n#define HX_ALPHA_FUNC %d\n",
                  k[0] ? "true" : "false", k[1], k[2], k[3], k[4], k[5], k[6], k[7]);
    return text;
}

// Defines go after the `#version` line, which must come first.
std::string WithDefines(const std::string& source, const std::string& defines) {
    const size_t eol = source.find('\n');
    if (eol == std::string::npos) return source;
    return source.substr(0, eol + 1) + defines + source.substr(eol + 1);
}

// Upper 3 x 3 of the world matrix, inverted and transposed, laid out so that the shader's
// `mat3 * n` equals the row vector n times that matrix.
void NormalMatrix(const Matrix& w, float out[9]) {
    const float a = w.m[0][0], b = w.m[0][1], c = w.m[0][2];
    const float d = w.m[1][0], e = w.m[1][1], f = w.m[1][2];
    const float g = w.m[2][0], h = w.m[2][1], i = w.m[2][2];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    if (std::fabs(det) < 1e-20f) {
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col) out[r * 3 + col] = w.m[r][col];
        }
        return;
    }
    const float inv = 1.0f / det;
    // Inverse = adjugate / det; the rows of its transpose are the cofactor rows.
    const float cof[3][3] = {{A, B, C},
                             {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                             {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) out[r * 3 + col] = cof[r][col] * inv;
    }
}

uint32_t Rs(const DeviceState& state, RenderState s) { return state.Rs(static_cast<uint32_t>(s)); }

}  // namespace

GLint AlphaTestFunc(const DeviceState& state) {
    return Rs(state, RenderState::AlphaTestEnable) ? static_cast<GLint>(Rs(state, RenderState::AlphaFunc)) : 0;
}

void FixedLocations::Locate() {
    auto at = [this](const char* name) { return glGetUniformLocation(program, name); };
    worldViewProj = at("uWorldViewProj");
    normalMatrix = at("uNormalMatrix");
    transformed = at("uTransformed");
    screenSize = at("uScreenSize");
    pixelOffset = at("uPixelOffset");
    lighting = at("uLighting");
    normalize = at("uNormalize");
    vertexDiffuseMaterial = at("uVertexDiffuseMaterial");
    vertexAmbientMaterial = at("uVertexAmbientMaterial");
    hasDiffuse = at("uHasDiffuse");
    matDiffuse = at("uMatDiffuse");
    matAmbient = at("uMatAmbient");
    matEmissive = at("uMatEmissive");
    globalAmbient = at("uGlobalAmbient");
    lightCount = at("uLightCount");
    lightDirection = at("uLightDirection");
    lightDiffuse = at("uLightDiffuse");
    lightAmbient = at("uLightAmbient");
    texture = at("uTexture");
    hasTexture = at("uHasTexture");
    colorOp = at("uColorOp");
    colorArg1 = at("uColorArg1");
    colorArg2 = at("uColorArg2");
    alphaOp = at("uAlphaOp");
    alphaArg1 = at("uAlphaArg1");
    alphaArg2 = at("uAlphaArg2");
    textureFactor = at("uTextureFactor");
    alphaFunc = at("uAlphaFunc");
    alphaRef = at("uAlphaRef");
}

StageKey CurrentStageKey(const DeviceState& state) {
    auto tss = [&state](TextureStageState s) { return static_cast<GLint>(state.Tss(0, s)); };
    return {state.TextureAt(0) ? 1 : 0,
            tss(TextureStageState::ColorOp),
            tss(TextureStageState::ColorArg1),
            tss(TextureStageState::ColorArg2),
            tss(TextureStageState::AlphaOp),
            tss(TextureStageState::AlphaArg1),
            tss(TextureStageState::AlphaArg2),
            AlphaTestFunc(state)};
}

GlFixedProgram::~GlFixedProgram() {
    if (generic_.program) glDeleteProgram(generic_.program);
    for (const auto& [key, build] : builds_) {
        if (build.program) glDeleteProgram(build.program);
    }
}

bool GlFixedProgram::Build(bool zToGl, std::string* log) {
    vertexSource_ = FixedVertexSource(zToGl);
    generic_.program = BuildProgram(vertexSource_, FixedFragmentSource(), log);
    if (!generic_.program) return false;
    generic_.Locate();
    return true;
}

// A software rasteriser runs the fragment program for every pixel and cannot skip the branches
// of a uniform switch, so a build with the stage folded in draws a full-screen textured quad
// several times faster.
const FixedLocations& GlFixedProgram::ForStage(StageKey key) {
    if (!NormalizedStageKey(&key)) return generic_;
    const auto found = builds_.find(key);
    if (found != builds_.end()) return found->second.program ? found->second : generic_;
    if (builds_.size() >= kMaxStageBuilds) return generic_;
    FixedLocations& made = builds_[key];
    std::string log;
    made.program = BuildProgram(vertexSource_, WithDefines(FixedFragmentSource(), StageDefines(key)), &log);
    if (made.program) made.Locate();
    return made.program ? made : generic_;
}

void SetFixedUniforms(const FixedLocations& p, const DeviceState& state, const FvfLayout& layout,
                      const StageKey& stage, uint32_t backBufferWidth, uint32_t backBufferHeight) {
    // Transform and lighting.
    Matrix wvp;
    MatrixMultiply(&wvp, &state.World(), &state.View());
    MatrixMultiply(&wvp, &wvp, &state.Projection());
    glUniformMatrix4fv(p.worldViewProj, 1, GL_FALSE, &wvp.m[0][0]);
    float normal[9];
    NormalMatrix(state.World(), normal);
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normal);
    glUniform1i(p.transformed, layout.transformed ? 1 : 0);
    const float w = static_cast<float>(backBufferWidth), h = static_cast<float>(backBufferHeight);
    glUniform2f(p.screenSize, w, h);
    glUniform2f(p.pixelOffset, 1.0f / w, -1.0f / h);

    const bool lighting = Rs(state, RenderState::Lighting) != 0 && !layout.transformed;
    const bool colorVertex = state.Rs(rs::kColorVertex) != 0 && layout.diffuse >= 0;
    glUniform1i(p.lighting, lighting ? 1 : 0);
    glUniform1i(p.normalize, Rs(state, RenderState::NormalizeNormals) ? 1 : 0);
    glUniform1i(p.vertexDiffuseMaterial, colorVertex && state.Rs(rs::kDiffuseMaterialSource) == McsColor1);
    glUniform1i(p.vertexAmbientMaterial, colorVertex && state.Rs(rs::kAmbientMaterialSource) == McsColor1);
    glUniform1i(p.hasDiffuse, layout.diffuse >= 0 ? 1 : 0);
    const Material& m = state.CurrentMaterial();
    glUniform4f(p.matDiffuse, m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
    glUniform4f(p.matAmbient, m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
    glUniform4f(p.matEmissive, m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
    const Rgb ambient = ColorToRgb(Rs(state, RenderState::Ambient));
    glUniform3f(p.globalAmbient, ambient.r, ambient.g, ambient.b);
    float directions[kMaxLights * 3], diffuse[kMaxLights * 3], lightAmbient[kMaxLights * 3];
    GLint lights = 0;
    for (uint32_t i = 0; i < kMaxLights; ++i) {
        const Light& l = state.LightAt(i);
        if (!state.LightEnabled(i) || l.type != LightType::Directional) continue;
        Vector3 d = l.direction;
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len > 0) d = {d.x / len, d.y / len, d.z / len};
        const float values[3][3] = {{d.x, d.y, d.z},
                                    {l.diffuse.r, l.diffuse.g, l.diffuse.b},
                                    {l.ambient.r, l.ambient.g, l.ambient.b}};
        std::memcpy(&directions[lights * 3], values[0], sizeof values[0]);
        std::memcpy(&diffuse[lights * 3], values[1], sizeof values[1]);
        std::memcpy(&lightAmbient[lights * 3], values[2], sizeof values[2]);
        ++lights;
    }
    glUniform1i(p.lightCount, lights);
    if (lights > 0) {
        glUniform3fv(p.lightDirection, lights, directions);
        glUniform3fv(p.lightDiffuse, lights, diffuse);
        glUniform3fv(p.lightAmbient, lights, lightAmbient);
    }

    // Texture stage 0 and the alpha test.
    glUniform1i(p.texture, 0);
    glUniform1i(p.hasTexture, stage[0]);
    glUniform1i(p.colorOp, stage[1]);
    glUniform1i(p.colorArg1, stage[2]);
    glUniform1i(p.colorArg2, stage[3]);
    glUniform1i(p.alphaOp, stage[4]);
    glUniform1i(p.alphaArg1, stage[5]);
    glUniform1i(p.alphaArg2, stage[6]);
    const Color factor = state.Rs(rs::kTextureFactor);
    const Rgb f = ColorToRgb(factor);
    glUniform4f(p.textureFactor, f.r, f.g, f.b, ColorAlpha(factor));
    glUniform1i(p.alphaFunc, stage[7]);
    glUniform1f(p.alphaRef, static_cast<float>(Rs(state, RenderState::AlphaRef) & 0xFF));
}

}  // namespace gfx
