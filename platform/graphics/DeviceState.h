#pragma once

// The state of a fixed-function device as the game sees it: render states, texture-stage states,
// transforms, lights, material, bound textures, vertex shader selection, shader constants, stream
// sources and indices, with the old device's defaults, and state blocks. Shared by the recording
// and the OpenGL device, which keep their own resources.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Device.h"

namespace gfx {

constexpr uint32_t kMaxTextureStages = 8;
constexpr uint32_t kMaxStreams = 16;
constexpr uint32_t kMaxLights = 8;
constexpr uint32_t kNumShaderConstants = 96;
constexpr uint32_t kNumRenderStates = 256;
constexpr uint32_t kNumStageStates = 32;

// Render-state numbers used inside the device layer that the game itself never sets.
namespace rs {
constexpr uint32_t kShadeMode = 9;
constexpr uint32_t kZFunc = 23;
constexpr uint32_t kTextureFactor = 60;
constexpr uint32_t kColorVertex = 141;
constexpr uint32_t kDiffuseMaterialSource = 145;
constexpr uint32_t kAmbientMaterialSource = 147;
constexpr uint32_t kEmissiveMaterialSource = 148;
constexpr uint32_t kColorWriteEnable = 168;
constexpr uint32_t kBlendOp = 171;
}  // namespace rs

enum MaterialColorSource : uint32_t { McsMaterial = 0, McsColor1 = 1, McsColor2 = 2 };

struct StreamSource {
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// Resources created by a device point back at its state through this link, so that a resource
// destroyed while still bound is unbound everywhere (current state and state blocks) instead of
// dangling. The device clears `state` when it goes away first.
class DeviceState;
struct ResourceLink {
    DeviceState* state = nullptr;
    // Numbers the contents resources are given, never the same twice for one device.
    uint64_t lastVersion = 0;
    // Called before a resource's GPU copy changes or goes away (a device that draws later
    // draws what it holds first); may be empty.
    std::function<void()> beforeChange;
    // Offered a buffer's new bytes (buffer name, offset, size, the whole buffer's bytes) before
    // they are sent; true when the device takes them to send in order with the draws it holds.
    std::function<bool(uint32_t name, uint32_t offset, uint32_t size, const uint8_t* bytes)> takeBufferUpload;
};

class DeviceState {
public:
    explicit DeviceState(bool depthBuffer);
    ~DeviceState();
    DeviceState(const DeviceState&) = delete;
    DeviceState& operator=(const DeviceState&) = delete;

    const std::shared_ptr<ResourceLink>& Link() const { return link_; }

    // Back to the old device's defaults (creation and Reset). State blocks survive.
    void ResetToDefaults();

    Result SetRenderState(RenderState state, uint32_t value);
    Result GetRenderState(RenderState state, uint32_t* value) const;
    Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
    Result GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const;
    Result SetTransform(TransformType type, const Matrix& matrix);
    Result GetTransform(TransformType type, Matrix* matrix) const;
    Result SetLight(uint32_t index, const Light& light);
    Result LightEnable(uint32_t index, bool enable);
    Result SetMaterial(const Material& material);
    Result GetMaterial(Material* material) const;
    Result SetTexture(uint32_t stage, Texture* texture);
    Result SetVertexShader(uint32_t fvfOrHandle);
    Result SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count);
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride);
    Result SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex);

    Result BeginStateBlock();
    Result EndStateBlock(uint32_t* handle);
    Result ApplyStateBlock(uint32_t handle);
    Result CaptureStateBlock(uint32_t handle);
    Result DeleteStateBlock(uint32_t handle);
    bool RecordingStateBlock() const { return recording_ != nullptr; }
    size_t StateBlockCount() const { return blocks_.size(); }

    // Unbinds a resource that is being destroyed.
    void Forget(const Texture* texture);
    void Forget(const VertexBuffer* buffer);
    void Forget(const IndexBuffer* buffer);

    // Direct reads for the devices.
    uint32_t Rs(uint32_t state) const { return renderStates_[state]; }
    uint32_t Tss(uint32_t stage, TextureStageState state) const {
        return stageStates_[stage][static_cast<uint32_t>(state)];
    }
    const Matrix& World() const { return transforms_[kWorldSlot]; }
    const Matrix& View() const { return transforms_[kViewSlot]; }
    const Matrix& Projection() const { return transforms_[kProjectionSlot]; }
    const Material& CurrentMaterial() const { return material_; }
    const Light& LightAt(uint32_t index) const { return lights_[index]; }
    bool LightEnabled(uint32_t index) const { return lightEnabled_[index]; }
    Texture* TextureAt(uint32_t stage) const { return textures_[stage]; }
    uint32_t VertexShader() const { return vertexShader_; }
    const float* Constants() const { return constants_[0].data(); }
    const StreamSource& Stream(uint32_t stream) const { return streams_[stream]; }
    IndexBuffer* Indices() const { return indices_; }
    uint32_t BaseVertexIndex() const { return baseVertexIndex_; }

private:
    static constexpr int kViewSlot = 0, kProjectionSlot = 1, kWorldSlot = 2, kTransformSlots = 14;
    static int TransformSlot(TransformType type);

    struct Block {
        std::vector<std::pair<uint32_t, uint32_t>> renderStates;
        struct StageState {
            uint32_t stage, state, value;
        };
        std::vector<StageState> stageStates;
        std::vector<std::pair<uint32_t, Texture*>> textures;
        std::vector<std::pair<int, Matrix>> transforms;
        std::optional<Material> material;
        std::optional<uint32_t> vertexShader;
    };

    bool depthBuffer_;
    std::shared_ptr<ResourceLink> link_;
    std::array<uint32_t, kNumRenderStates> renderStates_{};
    std::array<std::array<uint32_t, kNumStageStates>, kMaxTextureStages> stageStates_{};
    std::array<Matrix, kTransformSlots> transforms_{};
    std::array<Light, kMaxLights> lights_{};
    std::array<bool, kMaxLights> lightEnabled_{};
    Material material_{};
    std::array<Texture*, kMaxTextureStages> textures_{};
    uint32_t vertexShader_ = 0;
    std::array<std::array<float, 4>, kNumShaderConstants> constants_{};
    std::array<StreamSource, kMaxStreams> streams_{};
    IndexBuffer* indices_ = nullptr;
    uint32_t baseVertexIndex_ = 0;

    std::unique_ptr<Block> recording_;
    std::map<uint32_t, Block> blocks_;
    uint32_t nextBlock_ = 1;
};

}  // namespace gfx
