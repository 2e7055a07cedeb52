#pragma once

// A device that draws nothing and keeps every call with its arguments, for tests and the
// simulator. State reads return what was set (with the old device's defaults), buffers and
// textures keep their bytes so Lock/Unlock work, state blocks work, and the results of the
// cooperative-level check, Reset, BeginScene and resource creation can be set to produce lost
// devices and failures.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/graphics/Device.h"
#include "platform/graphics/DeviceState.h"
#include "platform/graphics/MemoryResources.h"
#include "platform/graphics/VertexDeclaration.h"

namespace gfx {

namespace call {

struct Clear {
    Color color;
    float z;
    uint32_t stencil;
};
struct BeginScene {
    Result result;
};
struct EndScene {};
struct Present {
    Result result;
};
struct TestCooperativeLevel {
    Result result;
};
struct Reset {
    Result result;
};
struct GetDeviceCaps {};
struct GetBackBufferDesc {};
struct SetRenderState {
    RenderState state;
    uint32_t value;
};
struct GetRenderState {
    RenderState state;
};
struct SetTextureStageState {
    uint32_t stage;
    TextureStageState state;
    uint32_t value;
};
struct GetTextureStageState {
    uint32_t stage;
    TextureStageState state;
};
struct SetTransform {
    TransformType type;
    Matrix matrix;
};
struct GetTransform {
    TransformType type;
};
struct SetLight {
    uint32_t index;
    Light light;
};
struct LightEnable {
    uint32_t index;
    bool enable;
};
struct SetMaterial {
    Material material;
};
struct GetMaterial {};
struct SetTexture {
    uint32_t stage;
    Texture* texture;
};
struct BeginStateBlock {};
struct EndStateBlock {
    uint32_t handle;
};
struct ApplyStateBlock {
    uint32_t handle;
};
struct CaptureStateBlock {
    uint32_t handle;
};
struct DeleteStateBlock {
    uint32_t handle;
};
struct CreateTexture {
    uint32_t width, height, levels, usage;
    Format format;
    Pool pool;
    Texture* texture;
    Result result;
};
struct CreateVertexBuffer {
    uint32_t length, usage, fvf;
    Pool pool;
    VertexBuffer* buffer;
    Result result;
};
struct CreateIndexBuffer {
    uint32_t length, usage;
    Format format;
    Pool pool;
    IndexBuffer* buffer;
    Result result;
};
struct CreateVertexShader {
    uint32_t handle;
    uint32_t usage;
    Result result;
};
struct DeleteVertexShader {
    uint32_t handle;
};
struct SetVertexShader {
    uint32_t fvfOrHandle;
};
// `data` holds count x 4 floats.
struct SetVertexShaderConstant {
    uint32_t reg;
    uint32_t count;
    std::vector<float> data;
};
struct SetStreamSource {
    uint32_t stream;
    VertexBuffer* buffer;
    uint32_t stride;
};
struct SetIndices {
    IndexBuffer* buffer;
    uint32_t baseVertexIndex;
};

// What a draw used, taken from the device state at the draw.
struct DrawState {
    Matrix world;
    Material material;
    Texture* texture0;
    uint32_t vertexShader;
    VertexBuffer* stream0;
    IndexBuffer* indices;
    uint32_t alphaBlendEnable;
    uint32_t zEnable;
    uint32_t lighting;
};
struct DrawPrimitive {
    PrimitiveType type;
    uint32_t startVertex, primitiveCount;
    DrawState state;
    Result result;
};
struct DrawIndexedPrimitive {
    PrimitiveType type;
    uint32_t minIndex, numVertices, startIndex, primitiveCount;
    DrawState state;
    Result result;
};

}  // namespace call

// One recorded call. The order of the alternatives is that of CallKind.
using DeviceCall =
    std::variant<call::Clear, call::BeginScene, call::EndScene, call::Present, call::TestCooperativeLevel, call::Reset,
                 call::GetDeviceCaps, call::GetBackBufferDesc, call::SetRenderState, call::GetRenderState,
                 call::SetTextureStageState, call::GetTextureStageState, call::SetTransform, call::GetTransform,
                 call::SetLight, call::LightEnable, call::SetMaterial, call::GetMaterial, call::SetTexture,
                 call::BeginStateBlock, call::EndStateBlock, call::ApplyStateBlock, call::CaptureStateBlock,
                 call::DeleteStateBlock, call::CreateTexture, call::CreateVertexBuffer, call::CreateIndexBuffer,
                 call::CreateVertexShader, call::DeleteVertexShader, call::SetVertexShader,
                 call::SetVertexShaderConstant, call::SetStreamSource, call::SetIndices, call::DrawPrimitive,
                 call::DrawIndexedPrimitive>;

enum class CallKind : uint32_t {
    Clear,
    BeginScene,
    EndScene,
    Present,
    TestCooperativeLevel,
    Reset,
    GetDeviceCaps,
    GetBackBufferDesc,
    SetRenderState,
    GetRenderState,
    SetTextureStageState,
    GetTextureStageState,
    SetTransform,
    GetTransform,
    SetLight,
    LightEnable,
    SetMaterial,
    GetMaterial,
    SetTexture,
    BeginStateBlock,
    EndStateBlock,
    ApplyStateBlock,
    CaptureStateBlock,
    DeleteStateBlock,
    CreateTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateVertexShader,
    DeleteVertexShader,
    SetVertexShader,
    SetVertexShaderConstant,
    SetStreamSource,
    SetIndices,
    DrawPrimitive,
    DrawIndexedPrimitive,
};

inline CallKind KindOf(const DeviceCall& c) { return static_cast<CallKind>(c.index()); }
const char* CallKindName(CallKind kind);

enum class RecordMode {
    All,             // keep every call until ClearCalls
    ClearEachFrame,  // Present ends a frame: its calls move to LastFrameCalls and the list starts empty
    Off,             // keep nothing (the counters still count)
};

struct RecordingDeviceOptions {
    uint32_t backBufferWidth = 480;
    uint32_t backBufferHeight = 360;
    Format backBufferFormat = Format::X8R8G8B8;
    bool depthBuffer = true;  // an automatic depth buffer: ZENABLE starts TRUE
    Caps caps{};
    RecordMode mode = RecordMode::All;
};

struct RecordingStats {
    uint64_t presents = 0;
    uint64_t scenes = 0;
    uint64_t drawCalls = 0;
    uint64_t primitives = 0;
};

class RecordingDevice final : public Device {
public:
    explicit RecordingDevice(const RecordingDeviceOptions& options = {});
    ~RecordingDevice() override;

    // ---- inspection ----
    const std::vector<DeviceCall>& Calls() const { return calls_; }
    // With RecordMode::ClearEachFrame: the calls of the last presented frame, Present included.
    const std::vector<DeviceCall>& LastFrameCalls() const { return lastFrame_; }
    void ClearCalls();
    void SetRecordMode(RecordMode mode) { mode_ = mode; }
    RecordMode GetRecordMode() const { return mode_; }
    size_t CountCalls(CallKind kind) const;
    // Indices into Calls() of the calls of one kind, in order.
    std::vector<size_t> FindCalls(CallKind kind) const;
    const RecordingStats& Stats() const { return stats_; }
    const DeviceState& State() const { return state_; }
    bool InScene() const { return inScene_; }

    struct ShaderRecord {
        std::vector<uint32_t> declaration;  // up to and including the end token
        VertexDeclaration inputs;
        std::string source;
        uint32_t usage = 0;
    };
    // nullptr for an unknown or deleted handle.
    const ShaderRecord* Shader(uint32_t handle) const;

    // ---- configured results ----
    void SetCooperativeLevel(Result result) { cooperativeLevel_ = result; }
    // A successful Reset also brings the cooperative level back to kOk.
    void SetResetResult(Result result) { resetResult_ = result; }
    void SetBeginSceneResult(Result result) { beginSceneResult_ = result; }
    // After `successesFirst` more successful creations, CreateTexture / CreateVertexBuffer /
    // CreateIndexBuffer / CreateVertexShader fail with `result` (kOk restores success).
    void SetCreateResult(Result result, uint32_t successesFirst = 0);
    void SetCaps(const Caps& caps) { options_.caps = caps; }
    void SetBackBufferSize(uint32_t width, uint32_t height);

    // ---- Device ----
    Result Clear(Color color, float z, uint32_t stencil) override;
    Result BeginScene() override;
    Result EndScene() override;
    Result Present() override;
    Result TestCooperativeLevel() override;
    Result Reset() override;
    Result GetDeviceCaps(Caps* caps) const override;
    Result GetBackBufferDesc(SurfaceDesc* desc) const override;
    Result SetRenderState(RenderState state, uint32_t value) override;
    Result GetRenderState(RenderState state, uint32_t* value) const override;
    Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    Result GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const override;
    Result SetTransform(TransformType type, const Matrix& matrix) override;
    Result GetTransform(TransformType type, Matrix* matrix) const override;
    Result SetLight(uint32_t index, const Light& light) override;
    Result LightEnable(uint32_t index, bool enable) override;
    Result SetMaterial(const Material& material) override;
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

private:
    template <typename T>
    void Record(T&& c) const {
        if (mode_ != RecordMode::Off) Keep(std::forward<T>(c));
    }
    // Out of line, so that a call with recording off costs a test and nothing more.
    template <typename T>
    [[gnu::noinline]] void Keep(T&& c) const {
        calls_.emplace_back(std::forward<T>(c));
    }
    Result NextCreateResult();
    call::DrawState Snapshot() const;
    // CheckDrawIndexedPrimitive, answered from drawChecks_ when nothing it reads has changed.
    Result CheckIndexedDraw(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                            uint32_t primitiveCount);
    // The current shader's declaration; nullptr for a vertex format or an unknown handle.
    const VertexDeclaration* CurrentDeclaration() const;

    RecordingDeviceOptions options_;
    RecordMode mode_;
    DeviceState state_;
    mutable std::vector<DeviceCall> calls_;
    std::vector<DeviceCall> lastFrame_;
    RecordingStats stats_;
    bool inScene_ = false;

    Result cooperativeLevel_ = kOk;
    Result resetResult_ = kOk;
    Result beginSceneResult_ = kOk;
    Result createResult_ = kOk;
    uint32_t createSuccessesLeft_ = 0;

    std::map<uint32_t, ShaderRecord> shaders_;
    uint32_t nextShader_ = 1;

    // What the check of an indexed draw in a vertex format reads: the same key gives the same
    // answer. Buffer sizes never change; the index buffer's lock count stands for its contents.
    struct IndexedDrawKey {
        const MemoryIndexBuffer* indices = nullptr;
        uint32_t indexLocks = 0;
        const VertexBuffer* stream0 = nullptr;
        uint32_t stride0 = 0;
        uint32_t fvf = 0;
        uint32_t baseVertexIndex = 0;
        uint32_t minIndex = 0, numVertices = 0, startIndex = 0, primitiveCount = 0;
        // The buffer generation: a buffer made later may take the address of one that is gone.
        uint64_t generation = 0;
        bool operator==(const IndexedDrawKey&) const = default;
    };
    struct IndexedDrawCheck {
        IndexedDrawKey key;
        Result result = kOk;
    };
    std::vector<IndexedDrawCheck> drawChecks_;  // direct-mapped by the key's buffers and range
    uint64_t bufferGeneration_ = 1;
};

}  // namespace gfx
