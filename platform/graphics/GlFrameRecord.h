#pragma once

// A frame of the OpenGL device as a list of commands: each clear and draw with a copy of the
// state it reads (the render and stage-0 states, transforms, material, lights, stage 0's texture,
// streams and indices with the versions of their contents) and, for shader draws, the constants
// it sees. The device draws a frame from its record at present, so a frame whose record equals
// the last one drawn needs no drawing at all: the back buffer already holds its picture.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/DeviceState.h"

namespace gfx {

// What a draw reads of the device state, with the accessors the draw set-up uses. Trivially
// copyable and compared byte for byte: made zeroed by Capture.
struct GlDrawSnapshot {
    std::array<uint32_t, kNumRenderStates> renderStates;
    std::array<uint32_t, kNumStageStates> stage0;
    Matrix world, view, projection;
    Material material;
    std::array<Light, kMaxLights> lights;
    std::array<uint32_t, kMaxLights> lightEnabled;
    Texture* texture;
    VertexBuffer* streamBuffers[kMaxStreams];
    uint32_t streamStrides[kMaxStreams];
    IndexBuffer* indices;
    uint32_t baseVertexIndex;
    uint32_t vertexShader;
    // Content versions of the texture, the streams and the indices when the draw was made.
    uint64_t textureVersion;
    uint64_t streamVersions[kMaxStreams];
    uint64_t indicesVersion;

    uint32_t Rs(uint32_t state) const { return renderStates[state]; }
    uint32_t Tss(uint32_t /*stage 0*/, TextureStageState state) const { return stage0[static_cast<uint32_t>(state)]; }
    const Matrix& World() const { return world; }
    const Matrix& View() const { return view; }
    const Matrix& Projection() const { return projection; }
    const Material& CurrentMaterial() const { return material; }
    const Light& LightAt(uint32_t index) const { return lights[index]; }
    bool LightEnabled(uint32_t index) const { return lightEnabled[index] != 0; }
    Texture* TextureAt(uint32_t /*stage 0*/) const { return texture; }
    uint32_t VertexShader() const { return vertexShader; }
    StreamSource Stream(uint32_t stream) const { return {streamBuffers[stream], streamStrides[stream]}; }
    IndexBuffer* Indices() const { return indices; }
    uint32_t BaseVertexIndex() const { return baseVertexIndex; }
};

// The content version of a resource of the OpenGL device (0 for none).
uint64_t ContentVersion(const Texture* texture);
uint64_t ContentVersion(const VertexBuffer* buffer);
uint64_t ContentVersion(const IndexBuffer* buffer);

void Capture(const DeviceState& state, GlDrawSnapshot* snapshot);

struct GlCommand {
    enum Kind : uint32_t { kClear, kDraw, kDrawIndexed, kUpload } kind;
    // Clear: colour, depth and stencil; draws: first vertex or index and the triangle count;
    // upload: the buffer, and the byte offset and size it is written at.
    uint32_t color = 0;
    float z = 0;
    uint32_t stencil = 0;
    uint32_t start = 0, count = 0;
    uint32_t snapshot = 0;   // index into the frame's snapshots (draws)
    uint32_t constants = 0;  // index into the frame's constant sets (shader draws)
    uint32_t buffer = 0;     // upload: the GL buffer; its bytes are at `snapshot` in the frame's bytes
    bool operator==(const GlCommand&) const = default;
};

class GlFrameRecord {
public:
    using Constants = std::array<float, kNumShaderConstants * 4>;

    void Clear();
    void AddClear(Color color, float z, uint32_t stencil);
    // A draw with the current state; the constants are copied when `constantsVersion` differs
    // from the last draw's.
    void AddDraw(GlCommand::Kind kind, uint32_t start, uint32_t count, const DeviceState& state,
                 uint64_t constantsVersion);
    // New bytes for a range of a buffer, sent between the draws before and after it.
    void AddUpload(uint32_t buffer, uint32_t offset, uint32_t size, const uint8_t* bytes);
    const uint8_t* BytesOf(const GlCommand& c) const { return uploads_.data() + c.snapshot; }

    const std::vector<GlCommand>& Commands() const { return commands_; }
    const GlDrawSnapshot& Snapshot(const GlCommand& c) const { return snapshots_[c.snapshot]; }
    const float* ConstantsOf(const GlCommand& c) const { return constants_[c.constants].data(); }
    bool Empty() const { return commands_.empty(); }
    // Whether the frame's picture owes nothing to what the back buffer held before it.
    bool StartsWithClear() const { return !commands_.empty() && commands_.front().kind == GlCommand::kClear; }
    bool SamePicture(const GlFrameRecord& other) const;

private:
    std::vector<GlCommand> commands_;
    std::vector<GlDrawSnapshot> snapshots_;
    std::vector<Constants> constants_;
    std::vector<uint8_t> uploads_;
    uint64_t constantsVersion_ = 0;
};

}  // namespace gfx
