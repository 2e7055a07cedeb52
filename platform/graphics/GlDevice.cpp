#include "platform/graphics/GlDevice.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "platform/graphics/GlResources.h"
#include "platform/graphics/GlShaders.h"
#include "platform/graphics/VertexLayout.h"

namespace gfx {

namespace {

constexpr size_t kMaxDeclarationTokens = 256;
constexpr uint32_t kMaxAttributes = 16;

struct Rgb {
    float r, g, b;
};

Rgb ColorToRgb(Color c) {
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f};
}

GLenum CompareFunc(uint32_t cmp) {
    switch (cmp) {
    case CmpNever: return GL_NEVER;
    case CmpLess: return GL_LESS;
    case CmpEqual: return GL_EQUAL;
    case CmpLessEqual: return GL_LEQUAL;
    case CmpGreater: return GL_GREATER;
    case CmpNotEqual: return GL_NOTEQUAL;
    case CmpGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum BlendFactor(uint32_t blend) {
    switch (blend) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum BlendEquation(uint32_t op) {
    switch (op) {
    case 2: return GL_FUNC_SUBTRACT;
    case 3: return GL_FUNC_REVERSE_SUBTRACT;
    case 4: return GL_MIN;
    case 5: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLint AddressMode(uint32_t mode) {
    switch (mode) {
    case TaddressMirror: return GL_MIRRORED_REPEAT;
    case TaddressClamp: return GL_CLAMP_TO_EDGE;
    case 4: return GL_CLAMP_TO_BORDER;
    case 5: return GL_CLAMP_TO_EDGE;  // mirror once
    default: return GL_REPEAT;
    }
}

GLint MinFilter(uint32_t min, uint32_t mip) {
    const bool linear = min >= TexFilterLinear;
    if (mip == TexFilterNone) return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == TexFilterPoint) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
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

// One input register fed from a stream, from a vertex shader declaration.
struct Element {
    uint32_t stream = 0;
    uint32_t reg = 0;
    uint32_t type = 0;
    uint32_t offset = 0;
};

uint32_t ElementSize(uint32_t type) {
    switch (type) {
    case 0: return 4;   // FLOAT1
    case 1: return 8;   // FLOAT2
    case 2: return 12;  // FLOAT3
    case 3: return 16;  // FLOAT4
    case 4: return 4;   // D3DCOLOR
    case 5: return 4;   // UBYTE4
    case 6: return 4;   // SHORT2
    case 7: return 8;   // SHORT4
    default: return 0;
    }
}

// Parses declaration tokens; constants given in the declaration are written to `state`.
Result ParseDeclaration(const uint32_t* tokens, std::vector<Element>* elements, DeviceState* state) {
    uint32_t stream = 0, offset = 0;
    for (size_t i = 0; i < kMaxDeclarationTokens; ++i) {
        const uint32_t t = tokens[i];
        if (t == kVsdEnd) return kOk;
        switch (t >> 29) {
        case 0: break;  // nop
        case 1:         // stream selector
            if (t & 0x10000000u) break;  // tessellator stream: nothing to read
            stream = t & 0xF;
            offset = 0;
            break;
        case 2:  // register or skip
            if (t & 0x10000000u) {
                offset += 4 * ((t >> 16) & 0xF);
            } else {
                Element e{stream, t & 0x1F, (t >> 16) & 0xF, offset};
                const uint32_t size = ElementSize(e.type);
                if (size == 0 || e.reg >= kMaxAttributes || e.stream >= kMaxStreams) return kInvalidCall;
                elements->push_back(e);
                offset += size;
            }
            break;
        case 3: break;  // tessellator
        case 4: {       // constants: count registers at an address, four floats each
            const uint32_t count = (t >> 25) & 0xF, address = t & 0x7F;
            if (i + 4 * count >= kMaxDeclarationTokens) return kInvalidCall;
            if (Failed(state->SetVertexShaderConstant(address, tokens + i + 1, count))) return kInvalidCall;
            i += 4 * count;
            break;
        }
        case 5: i += (t >> 24) & 0x1F; break;  // extension data
        default: return kInvalidCall;
        }
    }
    return kInvalidCall;
}

// One build of the fixed-function program and where its uniforms are (-1 for those a build has
// made constants: setting them is then a no-op).
struct FixedLocations {
    GLuint program = 0;
    GLint worldViewProj, normalMatrix, transformed, screenSize, pixelOffset, lighting, normalize,
        vertexDiffuseMaterial, vertexAmbientMaterial, hasDiffuse, matDiffuse, matAmbient, matEmissive, globalAmbient,
        lightCount, lightDirection, lightDiffuse, lightAmbient;
    GLint texture, hasTexture, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, textureFactor,
        alphaFunc, alphaRef;

    void Locate() {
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
};

// Texture stage 0 and the alpha test as a fragment program sees them: has texture, colour op
// and arguments, alpha op and arguments, alpha function (0: no test).
using StageKey = std::array<GLint, 8>;

// Settings that take the same path share a key; false when a value is outside what a build
// of the program is made for.
bool NormalizedStageKey(StageKey* key) {
    for (GLint v : *key) {
        if (v < 0 || v > 255) return false;
    }
    StageKey& k = *key;
    if (k[0] == 0 || k[1] == 1) k = {0, 1, 0, 0, 0, 0, 0, k[7]};  // the stage passes the diffuse colour
    if (k[4] == 1) k[5] = k[6] = 0;                                 // alpha from the diffuse colour
    if (k[7] > 7) k[7] = 0;                                         // "always" passes like no test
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

// More builds than this and the stage state is unusual: the rest share the uniform build.
constexpr size_t kMaxStageBuilds = 64;

}  // namespace

// The fixed-function program. The uniform build serves any state; each stage setting in use
// also gets its own build with the stage folded in. A software rasteriser runs the fragment
// program for every pixel and cannot skip the branches of a uniform switch, so the folded
// build draws a full-screen textured quad several times faster.
struct GlDevice::FixedProgram {
    std::string vertexSource;
    FixedLocations generic;
    std::map<StageKey, FixedLocations> builds;

    const FixedLocations& ForStage(StageKey key) {
        if (!NormalizedStageKey(&key)) return generic;
        const auto found = builds.find(key);
        if (found != builds.end()) return found->second.program ? found->second : generic;
        if (builds.size() >= kMaxStageBuilds) return generic;
        FixedLocations& made = builds[key];
        std::string log;
        made.program = BuildProgram(vertexSource, WithDefines(FixedFragmentSource(), StageDefines(key)), &log);
        if (made.program) made.Locate();
        return made.program ? made : generic;  // a failed build is remembered and not retried
    }

    ~FixedProgram() {
        if (generic.program) glDeleteProgram(generic.program);
        for (const auto& [key, build] : builds) {
            if (build.program) glDeleteProgram(build.program);
        }
    }
};

struct GlDevice::ShaderProgram {
    GLuint program = 0;
    std::vector<Element> elements;
    GLint constants = -1, alphaFunc = -1, alphaRef = -1, pixelOffset = -1;
    uint64_t uploadedVersion = 0;
};

Result GlDevice::Create(const GlDeviceOptions& options, GlPresentTarget* target, std::unique_ptr<GlDevice>* device,
                        std::string* error) {
    if (!device) return kInvalidCall;
    if (options.backBufferWidth == 0 || options.backBufferHeight == 0) return kInvalidCall;
    std::unique_ptr<GlDevice> d(new GlDevice(options));
    d->target_ = target;
    const Result r = d->Init(error);
    if (Failed(r)) return r;
    *device = std::move(d);
    return kOk;
}

GlDevice::GlDevice(const GlDeviceOptions& options) : options_(options), state_(options.depthBuffer) {}

Result GlDevice::Init(std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return kNotAvailable;
    };
    if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 or later is needed");
    clipControl_ = options_.allowClipControl &&
                   (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));

    const GLsizei w = static_cast<GLsizei>(options_.backBufferWidth), h = static_cast<GLsizei>(options_.backBufferHeight);
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) return fail("the offscreen back buffer cannot be made");

    glGenVertexArrays(1, &vertexArray_);
    glGenSamplers(1, &sampler_);

    fixed_ = std::make_unique<FixedProgram>();
    std::string log;
    fixed_->vertexSource = FixedVertexSource(!clipControl_);
    fixed_->generic.program = BuildProgram(fixed_->vertexSource, FixedFragmentSource(), &log);
    if (!fixed_->generic.program) return fail("the fixed-function program does not build: " + log);
    fixed_->generic.Locate();

    GLint maxTexture = 4096;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    caps_.deviceType = options_.deviceType;
    caps_.caps2 = kCaps2CanRenderWindowed;
    caps_.devCaps = options_.deviceType == DeviceHal ? kDevCapsHwTransformAndLight : 0;
    caps_.maxTextureWidth = caps_.maxTextureHeight = static_cast<uint32_t>(std::min(maxTexture, 8192));
    caps_.maxActiveLights = kMaxLights;
    caps_.vertexShaderVersion = 0x0101;
    caps_.maxVertexShaderConst = kNumShaderConstants;
    caps_.maxStreams = kMaxStreams;

    Clear(0, 1.0f, 0);
    return kOk;
}

GlDevice::~GlDevice() {
    // Resources still held by the game keep their memory but no longer touch GL.
    fixed_.reset();
    for (auto& [handle, shader] : shaders_) glDeleteProgram(shader->program);
    shaders_.clear();
    if (sampler_) glDeleteSamplers(1, &sampler_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
}

// ---- per frame ----

void GlDevice::BindRenderTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, static_cast<GLsizei>(options_.backBufferWidth), static_cast<GLsizei>(options_.backBufferHeight));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_PRIMITIVE_RESTART);
    glDisable(GL_RASTERIZER_DISCARD);
    glDepthRange(0.0, 1.0);
    if (clipControl_) {
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    } else if (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) {
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    }
}

Result GlDevice::Clear(Color color, float z, uint32_t stencil) {
    BindRenderTarget();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const Rgb c = ColorToRgb(color);
    glClearColor(c.r, c.g, c.b, static_cast<float>(color >> 24) / 255.0f);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return kOk;
}

Result GlDevice::BeginScene() {
    if (inScene_) return kInvalidCall;
    inScene_ = true;
    return kOk;
}

Result GlDevice::EndScene() {
    if (!inScene_) return kInvalidCall;
    inScene_ = false;
    return kOk;
}

Result GlDevice::Present() {
    if (!target_) {
        glFlush();
        return kOk;
    }
    int x = 0, y = 0, w = 0, h = 0;
    target_->GetViewport(&x, &y, &w, &h);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    const GLint bw = static_cast<GLint>(options_.backBufferWidth), bh = static_cast<GLint>(options_.backBufferHeight);
    if (w > 0 && h > 0) {
        // The picture overwrites its rectangle, so only the window around it is cleared: on a
        // software rasteriser a full clear is one more pass over every pixel of every frame.
        constexpr GLint kFar = 1 << 15;  // beyond any window edge; the scissor is cut to the window
        glEnable(GL_SCISSOR_TEST);
        const GLint strips[4][4] = {{0, 0, kFar, y}, {0, y + h, kFar, kFar}, {0, y, x, h}, {x + w, y, kFar, h}};
        for (const auto& s : strips) {
            if (s[2] <= 0 || s[3] <= 0) continue;
            glScissor(s[0], s[1], s[2], s[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        // Unscaled, both filters give the same pixels; nearest lets the driver copy instead of filter.
        const GLenum filter = w == bw && h == bh ? GL_NEAREST : GL_LINEAR;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBlitFramebuffer(0, 0, bw, bh, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, filter);
    } else {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target_->DrawOverlay();
    target_->Swap();
    return kOk;
}

Result GlDevice::TestCooperativeLevel() { return kOk; }

Result GlDevice::Reset() {
    state_.ResetToDefaults();
    inScene_ = false;
    return kOk;
}

Result GlDevice::GetDeviceCaps(Caps* caps) const {
    if (!caps) return kInvalidCall;
    *caps = caps_;
    return kOk;
}

Result GlDevice::GetBackBufferDesc(SurfaceDesc* desc) const {
    if (!desc) return kInvalidCall;
    desc->format = Format::X8R8G8B8;
    desc->width = options_.backBufferWidth;
    desc->height = options_.backBufferHeight;
    return kOk;
}

Result GlDevice::ReadBackBuffer(std::vector<uint8_t>* rgba) {
    if (!rgba) return kInvalidCall;
    const uint32_t w = options_.backBufferWidth, h = options_.backBufferHeight;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba->resize(bottomUp.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (uint32_t y = 0; y < h; ++y) {
        std::memcpy(rgba->data() + y * row, bottomUp.data() + (h - 1 - y) * row, row);
    }
    for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 0xFF;
    return kOk;
}

// ---- state: kept in DeviceState, sent to GL at each draw ----

Result GlDevice::SetRenderState(RenderState state, uint32_t value) { return state_.SetRenderState(state, value); }
Result GlDevice::GetRenderState(RenderState state, uint32_t* value) const { return state_.GetRenderState(state, value); }
Result GlDevice::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    return state_.SetTextureStageState(stage, state, value);
}
Result GlDevice::GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const {
    return state_.GetTextureStageState(stage, state, value);
}
Result GlDevice::SetTransform(TransformType type, const Matrix& matrix) { return state_.SetTransform(type, matrix); }
Result GlDevice::GetTransform(TransformType type, Matrix* matrix) const { return state_.GetTransform(type, matrix); }
Result GlDevice::SetLight(uint32_t index, const Light& light) { return state_.SetLight(index, light); }
Result GlDevice::LightEnable(uint32_t index, bool enable) { return state_.LightEnable(index, enable); }
Result GlDevice::SetMaterial(const Material& material) { return state_.SetMaterial(material); }
Result GlDevice::GetMaterial(Material* material) const { return state_.GetMaterial(material); }
Result GlDevice::SetTexture(uint32_t stage, Texture* texture) {
    if (texture && !dynamic_cast<GlTexture*>(texture)) return kInvalidCall;
    return state_.SetTexture(stage, texture);
}
Result GlDevice::BeginStateBlock() { return state_.BeginStateBlock(); }
Result GlDevice::EndStateBlock(uint32_t* handle) { return state_.EndStateBlock(handle); }
Result GlDevice::ApplyStateBlock(uint32_t handle) { return state_.ApplyStateBlock(handle); }
Result GlDevice::CaptureStateBlock(uint32_t handle) { return state_.CaptureStateBlock(handle); }
Result GlDevice::DeleteStateBlock(uint32_t handle) { return state_.DeleteStateBlock(handle); }
Result GlDevice::SetVertexShader(uint32_t fvfOrHandle) { return state_.SetVertexShader(fvfOrHandle); }
Result GlDevice::SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) {
    const Result r = state_.SetVertexShaderConstant(reg, data, count);
    if (Succeeded(r)) ++constantsVersion_;
    return r;
}
Result GlDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
    if (buffer && !dynamic_cast<GlVertexBuffer*>(buffer)) return kInvalidCall;
    return state_.SetStreamSource(stream, buffer, stride);
}
Result GlDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) {
    if (buffer && !dynamic_cast<GlIndexBuffer*>(buffer)) return kInvalidCall;
    return state_.SetIndices(buffer, baseVertexIndex);
}

// ---- resources ----

Result GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                               Pool pool, std::shared_ptr<Texture>* texture) {
    if (!texture) return kInvalidCall;
    Result r = CheckTextureArgs(width, height, format);
    if (Succeeded(r) && (width > caps_.maxTextureWidth || height > caps_.maxTextureHeight)) r = kInvalidCall;
    if (Failed(r)) return r;
    *texture = std::make_shared<GlTexture>(width, height, levels, usage, format, pool, state_.Link());
    return kOk;
}

Result GlDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                    std::shared_ptr<VertexBuffer>* buffer) {
    if (!buffer) return kInvalidCall;
    const Result r = CheckBufferLength(length);
    if (Failed(r)) return r;
    *buffer = std::make_shared<GlVertexBuffer>(length, usage, fvf, pool, state_.Link());
    return kOk;
}

Result GlDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                   std::shared_ptr<IndexBuffer>* buffer) {
    if (!buffer) return kInvalidCall;
    Result r = CheckBufferLength(length);
    if (Succeeded(r)) r = CheckIndexFormat(format);
    if (Failed(r)) return r;
    *buffer = std::make_shared<GlIndexBuffer>(length, usage, format, pool, state_.Link());
    return kOk;
}

Result GlDevice::CreateVertexShader(const uint32_t* declaration, std::string_view source, uint32_t* handle,
                                    uint32_t /*usage*/) {
    if (!declaration || !handle) return kInvalidCall;
    auto shader = std::make_unique<ShaderProgram>();
    Result r = ParseDeclaration(declaration, &shader->elements, &state_);
    if (Failed(r)) return r;
    ++constantsVersion_;
    std::string vertexSource;
    if (!WrapGameVertexShader(source, !clipControl_, &vertexSource)) {
        shaderLog_ = "the shader has no main function";
        return kFail;
    }
    shader->program = BuildProgram(vertexSource, ShaderPathFragmentSource(), &shaderLog_);
    if (!shader->program) return kFail;
    shader->constants = glGetUniformLocation(shader->program, "c");
    shader->alphaFunc = glGetUniformLocation(shader->program, "uAlphaFunc");
    shader->alphaRef = glGetUniformLocation(shader->program, "uAlphaRef");
    shader->pixelOffset = glGetUniformLocation(shader->program, "hxPixelOffset");
    const uint32_t h = kShaderHandleTag | nextShader_++;
    shaders_.emplace(h, std::move(shader));
    *handle = h;
    return kOk;
}

Result GlDevice::DeleteVertexShader(uint32_t handle) {
    const auto it = shaders_.find(handle);
    if (it == shaders_.end()) return kInvalidCall;
    glDeleteProgram(it->second->program);
    shaders_.erase(it);
    if (state_.VertexShader() == handle) state_.SetVertexShader(0);
    return kOk;
}

// ---- draws ----

void GlDevice::ApplyRasterState() {
    BindRenderTarget();
    auto rs = [this](RenderState s) { return state_.Rs(static_cast<uint32_t>(s)); };

    if (rs(RenderState::ZEnable)) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunc(state_.Rs(rs::kZFunc)));
        glDepthMask(rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }

    if (rs(RenderState::AlphaBlendEnable)) {
        glEnable(GL_BLEND);
        glBlendEquation(BlendEquation(state_.Rs(rs::kBlendOp)));
        uint32_t src = rs(RenderState::SrcBlend), dst = rs(RenderState::DestBlend);
        if (src == 12) {  // both source alpha
            src = BlendSrcAlpha;
            dst = BlendInvSrcAlpha;
        } else if (src == 13) {  // both inverse source alpha
            src = BlendInvSrcAlpha;
            dst = BlendSrcAlpha;
        }
        glBlendFunc(BlendFactor(src), BlendFactor(dst));
    } else {
        glDisable(GL_BLEND);
    }

    // The picture keeps the old orientation on screen, so a clockwise triangle on screen is
    // clockwise for GL too; counter-clockwise culling removes GL's back faces with CW as front.
    const uint32_t cull = rs(RenderState::CullMode);
    if (cull == CullCCW || cull == CullCW) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(cull == CullCCW ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }

    const uint32_t fill = rs(RenderState::FillMode);
    glPolygonMode(GL_FRONT_AND_BACK, fill == FillPoint ? GL_POINT : (fill == FillWireframe ? GL_LINE : GL_FILL));
    const uint32_t mask = state_.Rs(rs::kColorWriteEnable);
    glColorMask((mask & 4) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE, (mask & 1) ? GL_TRUE : GL_FALSE,
                (mask & 8) ? GL_TRUE : GL_FALSE);
}

Result GlDevice::PrepareDraw(uint32_t maxVertex) {
    const uint32_t vs = state_.VertexShader();
    if (IsShaderHandle(vs)) {
        const auto it = shaders_.find(vs);
        if (it == shaders_.end()) return kInvalidCall;
        return BindShader(*it->second, maxVertex);
    }
    return BindFixedFunction(vs, maxVertex);
}

Result GlDevice::BindFixedFunction(uint32_t fvf, uint32_t maxVertex) {
    const FvfLayout layout = GetFvfLayout(fvf);
    if (layout.positionCount == 0) return kInvalidCall;
    const StreamSource& stream = state_.Stream(0);
    auto* vb = static_cast<GlVertexBuffer*>(stream.buffer);
    if (!vb || stream.stride == 0) return kInvalidCall;
    if (static_cast<uint64_t>(maxVertex) * stream.stride + layout.size > vb->GetSize()) return kInvalidCall;

    ApplyRasterState();
    auto* texture = static_cast<GlTexture*>(state_.TextureAt(0));
    const bool alphaTest = state_.Rs(static_cast<uint32_t>(RenderState::AlphaTestEnable)) != 0;
    auto tss = [this](TextureStageState s) { return static_cast<GLint>(state_.Tss(0, s)); };
    const StageKey stage = {texture ? 1 : 0,
                            tss(TextureStageState::ColorOp),
                            tss(TextureStageState::ColorArg1),
                            tss(TextureStageState::ColorArg2),
                            tss(TextureStageState::AlphaOp),
                            tss(TextureStageState::AlphaArg1),
                            tss(TextureStageState::AlphaArg2),
                            alphaTest ? static_cast<GLint>(state_.Rs(static_cast<uint32_t>(RenderState::AlphaFunc))) : 0};
    const FixedLocations& p = fixed_->ForStage(stage);
    glUseProgram(p.program);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vb->Name());
    const GLsizei stride = static_cast<GLsizei>(stream.stride);
    auto offset = [](int32_t o) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(o)); };
    for (GLuint i = 0; i < kMaxAttributes; ++i) glDisableVertexAttribArray(i);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, static_cast<GLint>(layout.positionCount), GL_FLOAT, GL_FALSE, stride, offset(0));
    if (layout.normal >= 0) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(layout.normal));
    } else {
        glVertexAttrib3f(1, 0, 0, 0);
    }
    if (layout.diffuse >= 0) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(layout.diffuse));
    } else {
        glVertexAttrib4f(2, 1, 1, 1, 1);
    }
    const uint32_t set = state_.Tss(0, TextureStageState::TexCoordIndex) & 0xFFFF;
    if (set < layout.texCoordSets) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, static_cast<GLint>(layout.texCoordFloats[set]), GL_FLOAT, GL_FALSE, stride,
                              offset(layout.texCoord[set]));
    } else {
        glVertexAttrib4f(3, 0, 0, 0, 1);
    }

    // Transform and lighting.
    Matrix wvp;
    const Matrix& world = state_.World();
    const Matrix& view = state_.View();
    const Matrix& proj = state_.Projection();
    for (int pass = 0; pass < 2; ++pass) {
        const Matrix& a = pass == 0 ? world : wvp;
        const Matrix& b = pass == 0 ? view : proj;
        Matrix r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
            }
        }
        wvp = r;
    }
    glUniformMatrix4fv(p.worldViewProj, 1, GL_FALSE, &wvp.m[0][0]);
    float normal[9];
    NormalMatrix(world, normal);
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normal);
    glUniform1i(p.transformed, layout.transformed ? 1 : 0);
    const float w = static_cast<float>(options_.backBufferWidth), h = static_cast<float>(options_.backBufferHeight);
    glUniform2f(p.screenSize, w, h);
    glUniform2f(p.pixelOffset, 1.0f / w, -1.0f / h);

    const bool lighting = state_.Rs(static_cast<uint32_t>(RenderState::Lighting)) != 0 && !layout.transformed;
    const bool colorVertex = state_.Rs(rs::kColorVertex) != 0 && layout.diffuse >= 0;
    glUniform1i(p.lighting, lighting ? 1 : 0);
    glUniform1i(p.normalize, state_.Rs(static_cast<uint32_t>(RenderState::NormalizeNormals)) ? 1 : 0);
    glUniform1i(p.vertexDiffuseMaterial, colorVertex && state_.Rs(rs::kDiffuseMaterialSource) == McsColor1);
    glUniform1i(p.vertexAmbientMaterial, colorVertex && state_.Rs(rs::kAmbientMaterialSource) == McsColor1);
    glUniform1i(p.hasDiffuse, layout.diffuse >= 0 ? 1 : 0);
    const Material& m = state_.CurrentMaterial();
    glUniform4f(p.matDiffuse, m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
    glUniform4f(p.matAmbient, m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
    glUniform4f(p.matEmissive, m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
    const Rgb ambient = ColorToRgb(state_.Rs(static_cast<uint32_t>(RenderState::Ambient)));
    glUniform3f(p.globalAmbient, ambient.r, ambient.g, ambient.b);
    float directions[kMaxLights * 3], diffuse[kMaxLights * 3], lightAmbient[kMaxLights * 3];
    GLint lights = 0;
    for (uint32_t i = 0; i < kMaxLights; ++i) {
        const Light& l = state_.LightAt(i);
        if (!state_.LightEnabled(i) || l.type != LightType::Directional) continue;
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

    // Texture stage 0.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->Name() : 0);
    glBindSampler(0, sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER,
                        state_.Tss(0, TextureStageState::MagFilter) >= TexFilterLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER,
                        MinFilter(state_.Tss(0, TextureStageState::MinFilter), state_.Tss(0, TextureStageState::MipFilter)));
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, AddressMode(state_.Tss(0, TextureStageState::AddressU)));
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, AddressMode(state_.Tss(0, TextureStageState::AddressV)));
    glUniform1i(p.texture, 0);
    glUniform1i(p.hasTexture, stage[0]);
    glUniform1i(p.colorOp, stage[1]);
    glUniform1i(p.colorArg1, stage[2]);
    glUniform1i(p.colorArg2, stage[3]);
    glUniform1i(p.alphaOp, stage[4]);
    glUniform1i(p.alphaArg1, stage[5]);
    glUniform1i(p.alphaArg2, stage[6]);
    const Color factor = state_.Rs(rs::kTextureFactor);
    const Rgb f = ColorToRgb(factor);
    glUniform4f(p.textureFactor, f.r, f.g, f.b, static_cast<float>(factor >> 24) / 255.0f);
    glUniform1i(p.alphaFunc, stage[7]);
    glUniform1f(p.alphaRef, static_cast<float>(state_.Rs(static_cast<uint32_t>(RenderState::AlphaRef)) & 0xFF));
    return kOk;
}

Result GlDevice::BindShader(ShaderProgram& shader, uint32_t maxVertex) {
    for (const Element& e : shader.elements) {
        const StreamSource& s = state_.Stream(e.stream);
        if (!s.buffer || s.stride == 0) return kInvalidCall;
        if (static_cast<uint64_t>(maxVertex) * s.stride + e.offset + ElementSize(e.type) > s.buffer->GetSize()) {
            return kInvalidCall;
        }
    }
    ApplyRasterState();
    glUseProgram(shader.program);
    glBindVertexArray(vertexArray_);
    // Registers the declaration does not feed read (0, 0, 0, 1).
    for (GLuint i = 0; i < kMaxAttributes; ++i) {
        glDisableVertexAttribArray(i);
        glVertexAttrib4f(i, 0, 0, 0, 1);
    }
    for (const Element& e : shader.elements) {
        const StreamSource& s = state_.Stream(e.stream);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GlVertexBuffer*>(s.buffer)->Name());
        const GLsizei stride = static_cast<GLsizei>(s.stride);
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(e.offset));
        glEnableVertexAttribArray(e.reg);
        switch (e.type) {
        case 4: glVertexAttribPointer(e.reg, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset); break;
        case 5: glVertexAttribPointer(e.reg, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, offset); break;
        case 6: glVertexAttribPointer(e.reg, 2, GL_SHORT, GL_FALSE, stride, offset); break;
        case 7: glVertexAttribPointer(e.reg, 4, GL_SHORT, GL_FALSE, stride, offset); break;
        default: glVertexAttribPointer(e.reg, static_cast<GLint>(e.type + 1), GL_FLOAT, GL_FALSE, stride, offset); break;
        }
    }
    if (shader.uploadedVersion != constantsVersion_) {
        glUniform4fv(shader.constants, kNumShaderConstants, state_.Constants());
        shader.uploadedVersion = constantsVersion_;
    }
    const float w = static_cast<float>(options_.backBufferWidth), h = static_cast<float>(options_.backBufferHeight);
    glUniform2f(shader.pixelOffset, 1.0f / w, -1.0f / h);
    const bool alphaTest = state_.Rs(static_cast<uint32_t>(RenderState::AlphaTestEnable)) != 0;
    glUniform1i(shader.alphaFunc,
                alphaTest ? static_cast<GLint>(state_.Rs(static_cast<uint32_t>(RenderState::AlphaFunc))) : 0);
    glUniform1f(shader.alphaRef, static_cast<float>(state_.Rs(static_cast<uint32_t>(RenderState::AlphaRef)) & 0xFF));
    return kOk;
}

Result GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!inScene_ || type != PrimitiveType::TriangleList) return kInvalidCall;
    if (primitiveCount == 0) return kOk;
    const uint64_t count = 3ull * primitiveCount;
    if (startVertex + count - 1 > 0xFFFFFFFFull) return kInvalidCall;
    const Result r = PrepareDraw(static_cast<uint32_t>(startVertex + count - 1));
    if (Failed(r)) return r;
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    return kOk;
}

Result GlDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t /*minIndex*/, uint32_t /*numVertices*/,
                                      uint32_t startIndex, uint32_t primitiveCount) {
    if (!inScene_ || type != PrimitiveType::TriangleList) return kInvalidCall;
    auto* ib = static_cast<GlIndexBuffer*>(state_.Indices());
    if (!ib) return kInvalidCall;
    if (primitiveCount == 0) return kOk;
    const uint64_t count = 3ull * primitiveCount;
    if (startIndex + count > ib->IndexCount()) return kInvalidCall;
    const uint32_t base = state_.BaseVertexIndex();
    // The whole buffer's largest index usually proves the draw safe; otherwise look at the range.
    Result r = PrepareDraw(base + ib->MaxIndex());
    if (Failed(r)) {
        r = PrepareDraw(base + ib->MaxIndexIn(startIndex, static_cast<uint32_t>(count)));
        if (Failed(r)) return r;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->Name());
    const GLenum indexType = ib->GetFormat() == Format::Index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(count), indexType,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * ib->IndexSize()),
                             static_cast<GLint>(base));
    return kOk;
}

}  // namespace gfx
