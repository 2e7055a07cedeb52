#pragma once

// Value types of the device layer, in the shape of the old fixed-function device API: result
// codes, colours, vectors, row-vector matrices, materials, lights and the state enumerations.

#include <cstdint>

#include "platform/graphics/Format.h"

namespace gfx {

using Result = int32_t;

constexpr Result kOk = 0;
constexpr Result kFail = static_cast<Result>(0x80004005);         // E_FAIL
constexpr Result kInvalidArg = static_cast<Result>(0x80070057);   // E_INVALIDARG
constexpr Result kOutOfMemory = static_cast<Result>(0x8007000E);  // E_OUTOFMEMORY
constexpr Result kOutOfVideoMemory = static_cast<Result>(0x8876017C);
constexpr Result kDeviceLost = static_cast<Result>(0x88760868);
constexpr Result kDeviceNotReset = static_cast<Result>(0x88760869);
constexpr Result kInvalidCall = static_cast<Result>(0x8876086C);
constexpr Result kNotAvailable = static_cast<Result>(0x8876086A);

constexpr bool Failed(Result r) { return r < 0; }
constexpr bool Succeeded(Result r) { return r >= 0; }

struct Vector2 {
    float x = 0, y = 0;
    bool operator==(const Vector2&) const = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vector3&) const = default;
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vector4&) const = default;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

// 4x4 single-precision matrix, row-vector convention: v' = v * M, translation in row 4 (m[3]).
struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix Identity() { return Matrix{}; }
    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }
    bool operator==(const Matrix&) const = default;
};

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ColorValue&) const = default;
};

// 17 floats: diffuse, ambient, specular, emissive (r, g, b, a each), power.
struct Material {
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0;
    bool operator==(const Material&) const = default;
};
static_assert(sizeof(Material) == 68);

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse;
    ColorValue specular;
    ColorValue ambient;
    Vector3 position;
    Vector3 direction;
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
    bool operator==(const Light&) const = default;
};

// 32-bit ARGB colour as the old API packs it.
using Color = uint32_t;
constexpr Color MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

enum class TransformType : uint32_t { View = 2, Projection = 3, World = 256 };

enum class PrimitiveType : uint32_t { TriangleList = 4 };

// Render states the game sets. Values are the old API's state numbers.
enum class RenderState : uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    EdgeAntialias = 40,
    StencilEnable = 52,
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,
    VertexBlend = 151,
    ClipPlaneEnable = 152,
    NormalizeNormals = 143,
    IndexedVertexBlendEnable = 167,
};

enum Blend : uint32_t {
    BlendZero = 1,
    BlendOne = 2,
    BlendSrcColor = 3,
    BlendInvSrcColor = 4,
    BlendSrcAlpha = 5,
    BlendInvSrcAlpha = 6,
    BlendDestAlpha = 7,
    BlendInvDestAlpha = 8,
    BlendDestColor = 9,
    BlendInvDestColor = 10,
    BlendSrcAlphaSat = 11,
    BlendBothSrcAlpha = 12,     // source SRCALPHA, destination INVSRCALPHA
    BlendBothInvSrcAlpha = 13,  // source INVSRCALPHA, destination SRCALPHA
};
enum BlendOperation : uint32_t {
    BlendOpAdd = 1,
    BlendOpSubtract = 2,
    BlendOpRevSubtract = 3,
    BlendOpMin = 4,
    BlendOpMax = 5
};
// COLORWRITEENABLE bits.
enum ColorWrite : uint32_t { ColorWriteRed = 1, ColorWriteGreen = 2, ColorWriteBlue = 4, ColorWriteAlpha = 8 };
enum Cull : uint32_t { CullNone = 1, CullCW = 2, CullCCW = 3 };
enum Compare : uint32_t {
    CmpNever = 1,
    CmpLess,
    CmpEqual,
    CmpLessEqual,
    CmpGreater,
    CmpNotEqual,
    CmpGreaterEqual,
    CmpAlways
};
enum FillModeValue : uint32_t { FillPoint = 1, FillWireframe = 2, FillSolid = 3 };

// Texture stage states. Values are the old API's numbers.
enum class TextureStageState : uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    TexCoordIndex = 11,
    AddressU = 13,
    AddressV = 14,
    MagFilter = 16,
    MinFilter = 17,
    MipFilter = 18,
    TextureTransformFlags = 24,
};

enum TextureOp : uint32_t { TopDisable = 1, TopSelectArg1 = 2, TopSelectArg2 = 3, TopModulate = 4 };
enum TextureArg : uint32_t { TaDiffuse = 0, TaCurrent = 1, TaTexture = 2 };
enum TextureFilter : uint32_t { TexFilterNone = 0, TexFilterPoint = 1, TexFilterLinear = 2, TexFilterAnisotropic = 3 };
enum TextureAddress : uint32_t {
    TaddressWrap = 1,
    TaddressMirror = 2,
    TaddressClamp = 3,
    TaddressBorder = 4,
    TaddressMirrorOnce = 5
};

// Flexible vertex format bits.
enum Fvf : uint32_t {
    FvfXyz = 0x002,
    FvfXyzRhw = 0x004,
    FvfNormal = 0x010,
    FvfDiffuse = 0x040,
    FvfSpecular = 0x080,
    FvfTex1 = 0x100,
    FvfTex2 = 0x200,
};

enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2 };

enum Usage : uint32_t { UsageWriteOnly = 0x8, UsageDynamic = 0x200 };
enum LockFlags : uint32_t { LockReadOnly = 0x10, LockDiscard = 0x2000, LockNoOverwrite = 0x1000 };

enum DeviceType : uint32_t { DeviceHal = 1, DeviceRef = 2 };

// Vertex shader declaration tokens. The top three bits give the token's kind.
enum VsdToken : uint32_t {
    VsdNop = 0,
    VsdStreamSelect = 1,
    VsdStreamData = 2,
    VsdTessellator = 3,
    VsdConstants = 4,
    VsdExtension = 5
};
// Types of the registers a declaration feeds (the old API's numbers).
enum DeclType : uint32_t {
    DeclFloat1 = 0,
    DeclFloat2 = 1,
    DeclFloat3 = 2,
    DeclFloat4 = 3,
    DeclColor = 4,  // packed ARGB, read as four normalised bytes
    DeclUByte4 = 5,
    DeclShort2 = 6,
    DeclShort4 = 7,
};
constexpr uint32_t VsdStream(uint32_t stream) { return (VsdStreamSelect << 29) | stream; }
constexpr uint32_t VsdReg(uint32_t reg, DeclType type) { return (VsdStreamData << 29) | (type << 16) | reg; }
constexpr uint32_t VsdRegFloat3(uint32_t reg) { return VsdReg(reg, DeclFloat3); }
constexpr uint32_t VsdRegColor(uint32_t reg) { return VsdReg(reg, DeclColor); }
// Skips `dwords` four-byte words of the stream's vertex.
constexpr uint32_t VsdSkip(uint32_t dwords) { return (VsdStreamData << 29) | 0x10000000u | (dwords << 16); }
// Loads `count` constant registers from `reg`; 4 x count float words follow the token.
constexpr uint32_t VsdConst(uint32_t reg, uint32_t count) { return (VsdConstants << 29) | (count << 25) | reg; }
constexpr uint32_t kVsdEnd = 0xFFFFFFFFu;

// Vertex shader handles are tagged so that SetVertexShader can tell them from FVF codes.
constexpr uint32_t kShaderHandleTag = 0x80000000u;
constexpr bool IsShaderHandle(uint32_t v) { return (v & kShaderHandleTag) != 0; }

struct SurfaceDesc {
    Format format = Format::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

// The capabilities the game and the display selection read.
struct Caps {
    DeviceType deviceType = DeviceHal;
    uint32_t adapterOrdinal = 0;
    uint32_t caps2 = 0;
    uint32_t devCaps = 0;
    uint32_t primitiveMiscCaps = 0;
    uint32_t vertexProcessingCaps = 0x08;  // bit 0x08: directional lights
    uint32_t maxTextureWidth = 4096;
    uint32_t maxTextureHeight = 4096;
    uint32_t maxActiveLights = 8;
    uint32_t vertexShaderVersion = 0x0101;
    uint32_t maxVertexShaderConst = 96;
    uint32_t maxStreams = 16;
};

constexpr uint32_t kDevCapsHwTransformAndLight = 0x10000;
constexpr uint32_t kDevCapsPureDevice = 0x100000;
constexpr uint32_t kCaps2CanRenderWindowed = 0x80000;
constexpr uint32_t kPmiscCapsNullReference = 0x1000;

}  // namespace gfx
