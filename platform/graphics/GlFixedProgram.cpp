/*
 * Supplies the GL programs that stand in for the fixed-function pipeline and feeds them their
 * uniforms. One generic program takes every setting as a uniform, while specialised builds have
 * the stage and vertex settings compiled in and are made on first use. A draw's state is turned
 * into two keys, the keys select a build or fall back to the generic one, and the uniforms are
 * then sent to it. Build must succeed before any program is asked for, because later builds reuse
 * the vertex source it stores. The uniform setters write to the program in use, so the chosen
 * program must be made current first.
 */
#include "platform/graphics/GlFixedProgram.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/GlShaders.h"
#include "platform/graphics/GlTranslate.h"
#include "platform/graphics/MathUtil.h"

namespace gfx {

namespace {

// More builds than this and the stage state is unusual: the rest share the generic build.
constexpr size_t kMaxStageBuilds = 128;

// Settings that take the same path share a key; false when a value is outside what a build
// of the program is made for.
bool NormalizedStageKey(StageKey* key) {
    // Besides rejecting odd settings, the limit keeps every number at three digits or fewer, which
    // StageDefines relies on for its buffer.
    for (GLint v : *key) {
        if (v < 0 || v > 255) return false;
    }
    StageKey& k = *key;
    constexpr GLint kDisable = TopDisable, kAlways = CmpAlways;
    // The whole stage is off without a texture or with the colour operation disabled, so only the
    // alpha function in k[7] still matters. Two draws that differ only in unused arguments then
    // share one build.
    if (k[0] == 0 || k[1] == kDisable) k = {0, kDisable, 0, 0, 0, 0, 0, k[7]};  // the diffuse colour passes
    if (k[4] == kDisable) k[5] = k[6] = 0;                                      // alpha from the diffuse colour
    // Values above "always" are folded to 0 as well, the value AlphaTestFunc gives for a disabled
    // test.
    if (k[7] >= kAlways) k[7] = 0;                                              // "always" passes like no test
    return true;
}

// Follows the order of CurrentStageKey: texture present, colour operation and its two arguments,
// alpha operation and its two arguments, alpha function.
std::string StageDefines(const StageKey& k) {
    // With "false" and seven three-digit numbers the text comes to 224 characters, so it fits. A
    // new define needs this size checked again, since snprintf would cut the text short silently.
    char text[256];
    std::snprintf(text, sizeof text,
                  "#define HX_STAGE\n#define HX_HAS_TEXTURE %s\n#define HX_COLOR_OP %d\n#define HX_COLOR_ARG1 %d\n"
                  "#define HX_COLOR_ARG2 %d\n#define HX_ALPHA_OP %d\n#define HX_ALPHA_ARG1 %d\n"
                  "#define HX_ALPHA_ARG2 %d\n#define HX_ALPHA_FUNC %d\n",
                  k[0] ? "true" : "false", k[1], k[2], k[3], k[4], k[5], k[6], k[7]);
    return text;
}

// The first six entries are written as booleans and the last as a number, in the order
// CurrentVertexKey fills them.
std::string VertexDefines(const VertexKey& k) {
    auto b = [](GLint v) { return v ? "true" : "false"; };
    char text[320];
    std::snprintf(text, sizeof text,
                  "#define HX_VERTEX\n#define HX_TRANSFORMED %s\n#define HX_LIGHTING %s\n#define HX_NORMALIZE %s\n"
                  "#define HX_VERTEX_DIFFUSE %s\n#define HX_VERTEX_AMBIENT %s\n#define HX_HAS_DIFFUSE %s\n"
                  "#define HX_LIGHT_COUNT %d\n",
                  b(k[0]), b(k[1]), b(k[2]), b(k[3]), b(k[4]), b(k[5]), k[6]);
    return text;
}

// Defines go after the `#version` line, which must come first.
std::string WithDefines(const std::string& source, const std::string& defines) {
    const size_t eol = source.find('\n');
    // A source without a line break comes back unchanged, without the defines.
    if (eol == std::string::npos) return source;
    return source.substr(0, eol + 1) + defines + source.substr(eol + 1);
}

// Upper 3 x 3 of the world matrix, inverted and transposed, laid out so that the shader's
// `mat3 * n` equals the row vector n times that matrix.
void NormalMatrix(const Matrix& w, float out[9]) {
    // Normals need the inverse transpose to stay perpendicular to a surface under uneven scaling.
    // A scale of (2, 1, 1) has determinant 2 and cofactors diag(1, 2, 2), which gives diag(0.5, 1,
    // 1).
    const float a = w.m[0][0], b = w.m[0][1], c = w.m[0][2];
    const float d = w.m[1][0], e = w.m[1][1], f = w.m[1][2];
    const float g = w.m[2][0], h = w.m[2][1], i = w.m[2][2];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // A flattened or extremely small matrix has no usable inverse, so its own 3 x 3 part is used
    // instead of dividing by nearly zero. A uniform scale below roughly 2e-7 also lands here.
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

uint32_t Rs(const GlDrawSnapshot& state, RenderState s) { return state.Rs(static_cast<uint32_t>(s)); }

// What changes from draw to draw in a run of merged draws: the transforms and the material.
struct DrawValues {
    // `material` holds diffuse, ambient and emissive, four floats each. The setters rely on that
    // order: offsets 0, 4 and 8 for a single draw, three vec4 per draw for a run.
    float worldViewProj[16], normalMatrix[9], material[12];
};

void GetDrawValues(const GlDrawSnapshot& state, DrawValues* v) {
    Matrix wvp;
    MatrixMultiply(&wvp, &state.World(), &state.View());
    // The destination is also the first operand here, so MatrixMultiply has to cope with that
    // overlap.
    MatrixMultiply(&wvp, &wvp, &state.Projection());
    // The rows are sent without transposing, so GL takes each as a column. The shader's matrix
    // times column vector then equals the row vector times matrix used here.
    std::memcpy(v->worldViewProj, &wvp.m[0][0], sizeof v->worldViewProj);
    NormalMatrix(state.World(), v->normalMatrix);
    const Material& m = state.CurrentMaterial();
    const ColorValue* colours[3] = {&m.diffuse, &m.ambient, &m.emissive};
    for (int i = 0; i < 3; ++i) {
        v->material[i * 4 + 0] = colours[i]->r;
        v->material[i * 4 + 1] = colours[i]->g;
        v->material[i * 4 + 2] = colours[i]->b;
        v->material[i * 4 + 3] = colours[i]->a;
    }
}

}  // namespace

GLint AlphaTestFunc(const GlDrawSnapshot& state) {
    // 0 stands for "no alpha test", so one number carries both the switch and the function.
    return Rs(state, RenderState::AlphaTestEnable) ? static_cast<GLint>(Rs(state, RenderState::AlphaFunc)) : 0;
}

void FixedLocations::Locate() {
    // A uniform missing from a build gets location -1, which glUniform calls silently ignore. That
    // is why one setter can serve the generic program and the builds with settings compiled in.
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
    worldViewProjs = at("uWorldViewProjs");
    normalMatrices = at("uNormalMatrices");
    materials = at("uMaterials");
}

StageKey CurrentStageKey(const GlDrawSnapshot& state) {
    auto tss = [&state](TextureStageState s) { return static_cast<GLint>(state.Tss(0, s)); };
    // These are the raw settings. Find normalises its own copy, so the caller's key keeps its
    // values and can still be sent to the generic program.
    return {state.TextureAt(0) ? 1 : 0,        tss(TextureStageState::ColorOp),
            tss(TextureStageState::ColorArg1), tss(TextureStageState::ColorArg2),
            tss(TextureStageState::AlphaOp),   tss(TextureStageState::AlphaArg1),
            tss(TextureStageState::AlphaArg2), AlphaTestFunc(state)};
}

VertexKey CurrentVertexKey(const GlDrawSnapshot& state, const FvfLayout& layout) {
    // Transformed vertices are never lit, whatever the render state says.
    const bool lighting = Rs(state, RenderState::Lighting) != 0 && !layout.transformed;
    // Without a diffuse colour in the vertex there is nothing to take a material colour from, so
    // both source flags below stay off.
    const bool colorVertex = state.Rs(rs::kColorVertex) != 0 && layout.diffuse >= 0;
    GLint lights = 0;
    for (uint32_t i = 0; i < kMaxLights; ++i) {
        // This condition must match the one in SetFixedUniforms, which packs the lights. Enabled
        // lights of directional, other and directional type count as 2, and exactly two are packed
        // there.
        if (state.LightEnabled(i) && state.LightAt(i).type == LightType::Directional) ++lights;
    }
    return {layout.transformed ? 1 : 0,
            lighting ? 1 : 0,
            Rs(state, RenderState::NormalizeNormals) ? 1 : 0,
            colorVertex && state.Rs(rs::kDiffuseMaterialSource) == McsColor1,
            colorVertex && state.Rs(rs::kAmbientMaterialSource) == McsColor1,
            layout.diffuse >= 0 ? 1 : 0,
            lights};
}

GlFixedProgram::~GlFixedProgram() {
    if (generic_.program) glDeleteProgram(generic_.program);
    for (const auto& [key, build] : builds_) {
        // A build that failed stays in the table with program 0 and has nothing to delete.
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
const FixedLocations& GlFixedProgram::ForSettings(StageKey key, const VertexKey& vertex) {
    // A merged count of 0 asks for an ordinary build. If there is none, the generic program is
    // used, so this lookup always gives a result.
    const FixedLocations* found = Find(key, vertex, 0, MergedVaries::World);
    return found ? *found : generic_;
}

const FixedLocations* GlFixedProgram::ForMergedDraws(StageKey key, const VertexKey& vertex, uint32_t draws,
                                                     MergedVaries varies) {
    // Runs have no generic fallback: nullptr tells the caller that no merged build is available
    // for these settings.
    return draws ? Find(key, vertex, draws, varies) : nullptr;
}

const FixedLocations* GlFixedProgram::Find(StageKey key, const VertexKey& vertex, uint32_t merged,
                                           MergedVaries varies) {
    if (!NormalizedStageKey(&key)) return nullptr;
    // What varies has no meaning without merging, so it is pinned to one value; otherwise the same
    // program could be built twice.
    if (!merged) varies = MergedVaries::World;
    const auto found = builds_.find({key, vertex, merged, varies});
    // A remembered failure is answered here without compiling again.
    if (found != builds_.end()) return found->second.program ? &found->second : nullptr;
    // Builds already made are still found once the table is full. Merged and failed builds count
    // towards the limit too.
    if (builds_.size() >= kMaxStageBuilds) return nullptr;
    // The entry is made before compiling, so that a failure leaves program 0 behind as its record.
    FixedLocations& made = builds_[{key, vertex, merged, varies}];
    std::string log;
    std::string mergedDefines;
    if (merged) {
        // GLSL wants #extension ahead of any ordinary code, so this text goes first after the
        // version line. The number of draws is compiled in, which is why it is part of the key.
        mergedDefines = "#extension GL_ARB_shader_draw_parameters : require\n#define HX_MERGED " +
                        std::to_string(merged) + "\n" +
                        (varies == MergedVaries::World ? "#define HX_MERGED_WORLD\n" : "#define HX_MERGED_MATERIAL\n");
    }
    made.program = BuildProgram(WithDefines(vertexSource_, mergedDefines + VertexDefines(vertex)),
                                WithDefines(FixedFragmentSource(), StageDefines(key)), &log);
    if (!made.program) return nullptr;
    made.Locate();
    made.merged = merged;
    made.varies = varies;
    // The caller gets a pointer into the table, so the container must keep its elements in place
    // as it grows.
    return &made;
}

void SetFixedUniforms(const FixedLocations& p, const GlDrawSnapshot& state, const FvfLayout& layout,
                      const StageKey& stage, uint32_t backBufferWidth, uint32_t backBufferHeight) {
    FixedUniformValues v;
    // Light slots beyond the count must hold known bytes, because the arrays are later compared
    // whole.
    std::memset(&v, 0, sizeof v);
    // Transform and lighting.
    DrawValues draw;
    GetDrawValues(state, &draw);
    std::memcpy(v.worldViewProj, draw.worldViewProj, sizeof v.worldViewProj);
    std::memcpy(v.normalMatrix, draw.normalMatrix, sizeof v.normalMatrix);
    std::memcpy(v.material, draw.material, sizeof v.material);
    const bool lighting = Rs(state, RenderState::Lighting) != 0 && !layout.transformed;
    const bool colorVertex = state.Rs(rs::kColorVertex) != 0 && layout.diffuse >= 0;
    const float w = static_cast<float>(backBufferWidth), h = static_cast<float>(backBufferHeight);
    v.screen[0] = w;
    v.screen[1] = h;
    // Clip space is 2 units wide, so one pixel is 2/w and this is half a pixel: 0.00125 at a width
    // of 800. Both sizes must be nonzero.
    v.screen[2] = 1.0f / w;
    v.screen[3] = -1.0f / h;
    const Rgb ambient = ColorToRgb(Rs(state, RenderState::Ambient));
    v.globalAmbient[0] = ambient.r;
    v.globalAmbient[1] = ambient.g;
    v.globalAmbient[2] = ambient.b;
    GLint lights = 0;
    for (uint32_t i = 0; i < kMaxLights; ++i) {
        const Light& l = state.LightAt(i);
        if (!state.LightEnabled(i) || l.type != LightType::Directional) continue;
        Vector3 d = l.direction;
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A zero direction is left as it is; dividing by its length would give NaN.
        if (len > 0) d = {d.x / len, d.y / len, d.z / len};
        const float values[3][3] = {
            {d.x, d.y, d.z}, {l.diffuse.r, l.diffuse.g, l.diffuse.b}, {l.ambient.r, l.ambient.g, l.ambient.b}};
        // Directions, diffuse and ambient colours sit in separate arrays with no gaps for skipped
        // lights. The second light kept fills floats 3 to 5 of each.
        for (int k = 0; k < 3; ++k) std::memcpy(&v.lights[k][lights * 3], values[k], sizeof values[k]);
        ++lights;
    }
    // The order matches VertexKey and the indices used when the flags are sent below, so a change
    // must be made in all three places.
    const GLint flags[7] = {layout.transformed ? 1 : 0,
                            lighting ? 1 : 0,
                            Rs(state, RenderState::NormalizeNormals) ? 1 : 0,
                            colorVertex && state.Rs(rs::kDiffuseMaterialSource) == McsColor1,
                            colorVertex && state.Rs(rs::kAmbientMaterialSource) == McsColor1,
                            layout.diffuse >= 0 ? 1 : 0,
                            lights};
    std::memcpy(v.flags, flags, sizeof flags);
    for (int i = 0; i < 8; ++i) v.stage[i] = stage[static_cast<size_t>(i)];
    const Color factor = state.Rs(rs::kTextureFactor);
    const Rgb f = ColorToRgb(factor);
    v.textureFactor[0] = f.r;
    v.textureFactor[1] = f.g;
    v.textureFactor[2] = f.b;
    v.textureFactor[3] = ColorAlpha(factor);
    // Only the low byte counts, and it stays on the 0 to 255 scale: 0x1FF gives 255.
    v.alphaRef = static_cast<float>(Rs(state, RenderState::AlphaRef) & 0xFF);

    // Only what differs from what the program holds is sent.
    FixedUniformValues& last = p.last;
    // Before the first upload `last` describes nothing, so every group is sent even if its bytes
    // happen to match.
    const bool all = !p.lastValid;
    auto changed = [all](const auto& now, const auto& before) {
        // The comparison is bitwise: 0.0 and -0.0 count as different, which costs no more than an
        // extra upload.
        return all || std::memcmp(&now, &before, sizeof now) != 0;
    };
    if (changed(v.worldViewProj, last.worldViewProj)) glUniformMatrix4fv(p.worldViewProj, 1, GL_FALSE, v.worldViewProj);
    if (changed(v.normalMatrix, last.normalMatrix)) glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, v.normalMatrix);
    if (changed(v.flags, last.flags)) {
        glUniform1i(p.transformed, v.flags[0]);
        glUniform1i(p.lighting, v.flags[1]);
        glUniform1i(p.normalize, v.flags[2]);
        glUniform1i(p.vertexDiffuseMaterial, v.flags[3]);
        glUniform1i(p.vertexAmbientMaterial, v.flags[4]);
        glUniform1i(p.hasDiffuse, v.flags[5]);
        glUniform1i(p.lightCount, v.flags[6]);
    }
    if (changed(v.screen, last.screen)) {
        glUniform2f(p.screenSize, v.screen[0], v.screen[1]);
        glUniform2f(p.pixelOffset, v.screen[2], v.screen[3]);
    }
    if (changed(v.material, last.material)) {
        glUniform4fv(p.matDiffuse, 1, &v.material[0]);
        glUniform4fv(p.matAmbient, 1, &v.material[4]);
        glUniform4fv(p.matEmissive, 1, &v.material[8]);
    }
    if (changed(v.globalAmbient, last.globalAmbient)) glUniform3fv(p.globalAmbient, 1, v.globalAmbient);
    if (lights > 0 && changed(v.lights, last.lights)) {
        glUniform3fv(p.lightDirection, lights, v.lights[0]);
        glUniform3fv(p.lightDiffuse, lights, v.lights[1]);
        glUniform3fv(p.lightAmbient, lights, v.lights[2]);
    }
    // The sampler always reads unit 0, where BindStage0Texture puts the texture, so sending this
    // once per program is enough.
    if (all) glUniform1i(p.texture, 0);
    if (changed(v.stage, last.stage)) {
        // Texture stage 0 and the alpha test.
        glUniform1i(p.hasTexture, v.stage[0]);
        glUniform1i(p.colorOp, v.stage[1]);
        glUniform1i(p.colorArg1, v.stage[2]);
        glUniform1i(p.colorArg2, v.stage[3]);
        glUniform1i(p.alphaOp, v.stage[4]);
        glUniform1i(p.alphaArg1, v.stage[5]);
        glUniform1i(p.alphaArg2, v.stage[6]);
        glUniform1i(p.alphaFunc, v.stage[7]);
    }
    if (changed(v.textureFactor, last.textureFactor)) glUniform4fv(p.textureFactor, 1, v.textureFactor);
    if (changed(v.alphaRef, last.alphaRef)) glUniform1f(p.alphaRef, v.alphaRef);
    // Light arrays are only sent when there are lights: the ones not sent stay as they were.
    if (lights == 0) std::memcpy(v.lights, last.lights, sizeof v.lights);
    // From here `last` stands for what the program holds. Setting one of these uniforms elsewhere
    // without updating it would make a later call skip a needed upload.
    last = v;
    p.lastValid = true;
}

}  // namespace gfx

namespace gfx {

// Fills entry i of each array from draw i, so `draws` must be in the order the multi-draw numbers
// them. Nothing is compared with earlier values: the arrays are sent in full on each call.
void SetMergedDrawUniforms(const FixedLocations& p, const GlDrawSnapshot* const* draws, uint32_t count) {
    std::vector<float> worldViewProjs(16 * count), normals(9 * count), materials(12 * count);
    for (uint32_t i = 0; i < count; ++i) {
        DrawValues v;
        GetDrawValues(*draws[i], &v);
        // The values are packed without padding: draw 2 starts at float 32 of the transforms, 18
        // of the normal matrices and 24 of the materials.
        std::memcpy(&worldViewProjs[16 * i], v.worldViewProj, sizeof v.worldViewProj);
        std::memcpy(&normals[9 * i], v.normalMatrix, sizeof v.normalMatrix);
        std::memcpy(&materials[12 * i], v.material, sizeof v.material);
    }
    const GLsizei n = static_cast<GLsizei>(count);
    glUniformMatrix4fv(p.worldViewProjs, n, GL_FALSE, worldViewProjs.data());
    glUniformMatrix3fv(p.normalMatrices, n, GL_FALSE, normals.data());
    // Each material is three vec4, so the count is in vectors: 5 draws send 15.
    glUniform4fv(p.materials, 3 * n, materials.data());
}

}  // namespace gfx
