#pragma once

// The graphics device the game draws through, in the shape of the old fixed-function device:
// render and texture-stage states, transforms, one directional light, materials, textures,
// vertex and index buffers with Lock/Unlock, state blocks, vertex shaders, stream sources and
// triangle-list draws. Two implementations: OpenGL (GlDevice) and the recording device
// (RecordingDevice), which keeps every call for tests and the simulator and draws nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Types.h"

namespace gfx {

class Texture {
public:
    virtual ~Texture() = default;
    virtual uint32_t GetLevelCount() const = 0;
    virtual Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) const = 0;
    // Exposes the level's texels in the texture's own format (pitch in bytes); the texels reach
    // the device at UnlockRect.
    virtual Result LockRect(uint32_t level, LockedRect* locked, uint32_t flags) = 0;
    virtual Result UnlockRect(uint32_t level) = 0;
};

class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;
    virtual uint32_t GetSize() const = 0;
    virtual uint32_t GetFvf() const = 0;
    // Locks `size` bytes from `offset` (size 0 = to the end). The data reach the device at Unlock.
    virtual Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
};

class IndexBuffer {
public:
    virtual ~IndexBuffer() = default;
    virtual uint32_t GetSize() const = 0;
    virtual Format GetFormat() const = 0;
    virtual Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
};

class Device {
public:
    virtual ~Device() = default;

    // Per frame. Clear always clears target and depth to the given colour, depth and stencil.
    virtual Result Clear(Color color, float z, uint32_t stencil) = 0;
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    virtual Result Present() = 0;
    // kOk, kDeviceLost or kDeviceNotReset.
    virtual Result TestCooperativeLevel() = 0;
    virtual Result Reset() = 0;

    virtual Result GetDeviceCaps(Caps* caps) const = 0;
    virtual Result GetBackBufferDesc(SurfaceDesc* desc) const = 0;

    virtual Result SetRenderState(RenderState state, uint32_t value) = 0;
    virtual Result GetRenderState(RenderState state, uint32_t* value) const = 0;
    virtual Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
    virtual Result GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const = 0;
    virtual Result SetTransform(TransformType type, const Matrix& matrix) = 0;
    virtual Result GetTransform(TransformType type, Matrix* matrix) const = 0;
    virtual Result SetLight(uint32_t index, const Light& light) = 0;
    virtual Result LightEnable(uint32_t index, bool enable) = 0;
    virtual Result SetMaterial(const Material& material) = 0;
    virtual Result GetMaterial(Material* material) const = 0;
    // nullptr unbinds the stage.
    virtual Result SetTexture(uint32_t stage, Texture* texture) = 0;

    // State blocks record the render states, texture-stage states and textures set between
    // BeginStateBlock and EndStateBlock; Capture refreshes a block with the current values of the
    // states it covers, Apply sets them.
    virtual Result BeginStateBlock() = 0;
    virtual Result EndStateBlock(uint32_t* handle) = 0;
    virtual Result ApplyStateBlock(uint32_t handle) = 0;
    virtual Result CaptureStateBlock(uint32_t handle) = 0;
    virtual Result DeleteStateBlock(uint32_t handle) = 0;

    virtual Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                 Pool pool, std::shared_ptr<Texture>* texture) = 0;
    virtual Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                      std::shared_ptr<VertexBuffer>* buffer) = 0;
    virtual Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                     std::shared_ptr<IndexBuffer>* buffer) = 0;

    // Vertex shaders: `declaration` is a token list ending in kVsdEnd; `source` is the shader
    // program text (GLSL with inputs v0..v5 and `uniform vec4 c[96]`, output oD0).
    // The handle has kShaderHandleTag set.
    virtual Result CreateVertexShader(const uint32_t* declaration, std::string_view source, uint32_t* handle,
                                      uint32_t usage) = 0;
    virtual Result DeleteVertexShader(uint32_t handle) = 0;
    // Selects either a fixed-function vertex format (FVF bits) or a shader handle.
    virtual Result SetVertexShader(uint32_t fvfOrHandle) = 0;
    virtual Result SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) = 0;
    virtual Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) = 0;
    virtual Result SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) = 0;

    virtual Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual Result DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                        uint32_t startIndex, uint32_t primitiveCount) = 0;

    // False for a device whose draws and state nobody sees (the simulator's headless device):
    // drawing that changes nothing but the device may then be left out.
    virtual bool Draws() const { return true; }
};

}  // namespace gfx
