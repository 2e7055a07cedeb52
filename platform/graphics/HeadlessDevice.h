#pragma once

// A device that draws, records and checks nothing, for running the game's rules as fast as they
// go (the simulator). It keeps only what the game reads back: the transforms, the back buffer's
// description and the caps. Textures and buffers keep their bytes so Lock/Unlock work; state
// blocks and shaders get handles and nothing else; Draws() is false, so the scene leaves out
// drawing that changes nothing but the device. Tests that look at calls or want draws checked
// use the recording device.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/graphics/Device.h"
#include "platform/graphics/RecordingDevice.h"

namespace gfx {

class HeadlessDevice final : public Device {
public:
    // The recording device's options; the record mode is not used.
    explicit HeadlessDevice(const RecordingDeviceOptions& options = {});

    Result Clear(Color color, float z, uint32_t stencil) override;
    Result BeginScene() override;
    Result EndScene() override;
    Result Present() override;
    Result TestCooperativeLevel() override;
    Result Reset() override;
    Result GetDeviceCaps(Caps* caps) const override;
    Result GetBackBufferDesc(SurfaceDesc* desc) const override;
    Result SetRenderState(RenderState state, uint32_t value) override;
    // Not kept: kNotAvailable.
    Result GetRenderState(RenderState state, uint32_t* value) const override;
    Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    // Not kept: kNotAvailable.
    Result GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const override;
    Result SetTransform(TransformType type, const Matrix& matrix) override;
    Result GetTransform(TransformType type, Matrix* matrix) const override;
    Result SetLight(uint32_t index, const Light& light) override;
    Result LightEnable(uint32_t index, bool enable) override;
    Result SetMaterial(const Material& material) override;
    // Not kept: kNotAvailable.
    Result GetMaterial(Material* material) const override;
    Result SetTexture(uint32_t stage, Texture* texture) override;
    Result BeginStateBlock() override;
    Result EndStateBlock(uint32_t* handle) override;
    Result ApplyStateBlock(uint32_t handle) override;
    Result CaptureStateBlock(uint32_t handle) override;
    Result DeleteStateBlock(uint32_t handle) override;
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         std::shared_ptr<Texture>* texture) override;
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                              std::shared_ptr<VertexBuffer>* buffer) override;
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                             std::shared_ptr<IndexBuffer>* buffer) override;
    Result CreateVertexShader(const uint32_t* declaration, std::string_view source, uint32_t* handle,
                              uint32_t usage) override;
    Result DeleteVertexShader(uint32_t handle) override;
    Result SetVertexShader(uint32_t fvfOrHandle) override;
    Result SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) override;
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override;
    Result SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) override;
    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    Result DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                uint32_t primitiveCount) override;

    bool Draws() const override { return false; }

    const RecordingStats& Stats() const { return stats_; }

private:
    Matrix* Slot(TransformType type);

    RecordingDeviceOptions options_;
    bool inScene_ = false;
    bool inStateBlock_ = false;
    uint32_t nextStateBlock_ = 1;
    uint32_t nextShader_ = 1;
    Matrix view_{}, projection_{}, world_{};
    RecordingStats stats_;
};

}  // namespace gfx
