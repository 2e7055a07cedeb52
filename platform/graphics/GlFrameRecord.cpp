/*
 * Builds a frame's list of commands and compares two such lists. A draw captures the device state
 * into a snapshot, and its command holds only indices into the snapshot and constant vectors; an
 * upload keeps its own copy of the bytes. Commands stay in the order they were added, so that
 * order is the order of the frame. Clear must run before the next frame is gathered, since it is
 * what restarts the indices at zero.
 */
#include "platform/graphics/GlFrameRecord.h"

#include <cstring>
#include <type_traits>

#include "platform/graphics/GlResources.h"

namespace gfx {

// Snapshots are zeroed with memset and compared with memcmp, which only suits a type that can be
// handled as raw bytes.
static_assert(std::is_trivially_copyable_v<GlDrawSnapshot>);

// The cast is unchecked in these overloads, so the resource must really be of the Gl class;
// another subclass would be undefined behaviour.
uint64_t ContentVersion(const Texture* texture) {
    return texture ? static_cast<const GlTexture*>(texture)->Version() : 0;
}
uint64_t ContentVersion(const VertexBuffer* buffer) {
    return buffer ? static_cast<const GlVertexBuffer*>(buffer)->Version() : 0;
}
uint64_t ContentVersion(const IndexBuffer* buffer) {
    return buffer ? static_cast<const GlIndexBuffer*>(buffer)->Version() : 0;
}

void Capture(const DeviceState& state, GlDrawSnapshot* s) {
    // Zeroing first gives lights that are off the same bytes in each snapshot. Stale bytes there
    // would make equal states compare as different.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    for (uint32_t i = 0; i < kNumRenderStates; ++i) s->renderStates[i] = state.Rs(i);
    for (uint32_t i = 0; i < kNumStageStates; ++i) s->stage0[i] = state.Tss(0, static_cast<TextureStageState>(i));
    s->world = state.World();
    s->view = state.View();
    s->projection = state.Projection();
    s->material = state.CurrentMaterial();
    for (uint32_t i = 0; i < kMaxLights; ++i) {
        s->lightEnabled[i] = state.LightEnabled(i) ? 1 : 0;
        if (s->lightEnabled[i]) s->lights[i] = state.LightAt(i);
    }
    s->texture = state.TextureAt(0);
    // The pointer stays the same when a texture is rewritten, so the version is what tells the two
    // contents apart.
    s->textureVersion = ContentVersion(s->texture);
    for (uint32_t i = 0; i < kMaxStreams; ++i) {
        const StreamSource& stream = state.Stream(i);
        s->streamBuffers[i] = stream.buffer;
        s->streamStrides[i] = stream.stride;
        s->streamVersions[i] = ContentVersion(stream.buffer);
    }
    s->indices = state.Indices();
    s->indicesVersion = ContentVersion(s->indices);
    s->baseVertexIndex = state.BaseVertexIndex();
    s->vertexShader = state.VertexShader();
}

void GlFrameRecord::Clear() {
    commands_.clear();
    snapshots_.clear();
    constants_.clear();
    uploads_.clear();
    constantsVersion_ = 0;
}

void GlFrameRecord::AddClear(Color color, float z, uint32_t stencil) {
    GlCommand c{GlCommand::kClear};
    c.color = color;
    c.z = z;
    c.stencil = stencil;
    commands_.push_back(c);
}

void GlFrameRecord::AddDraw(GlCommand::Kind kind, uint32_t start, uint32_t count, const DeviceState& state,
                            uint64_t constantsVersion) {
    GlCommand c{kind};
    c.start = start;
    c.count = count;
    if (IsShaderHandle(state.VertexShader())) {
        // The empty test covers a frame's first shader draw, whose version may equal the 0 left by
        // Clear. Shader draws with versions 5, 5, 6 store two sets and get indices 0, 0, 1.
        if (constants_.empty() || constantsVersion != constantsVersion_) {
            constants_.emplace_back();
            std::memcpy(constants_.back().data(), state.Constants(), sizeof(Constants));
            constantsVersion_ = constantsVersion;
        }
        c.constants = static_cast<uint32_t>(constants_.size() - 1);
    }
    // Growing by hand requests room for 64, then 192, then 448 snapshots, so the large records are
    // seldom moved. References into the vector end when it grows.
    if (snapshots_.size() == snapshots_.capacity()) snapshots_.reserve(snapshots_.size() * 2 + 64);
    snapshots_.emplace_back();
    Capture(state, &snapshots_.back());
    c.snapshot = static_cast<uint32_t>(snapshots_.size() - 1);
    commands_.push_back(c);
}

void GlFrameRecord::AddUpload(uint32_t buffer, uint32_t offset, uint32_t size, const uint8_t* bytes) {
    GlCommand c{GlCommand::kUpload};
    c.buffer = buffer;
    c.start = offset;
    c.count = size;
    // The position must be taken before the insert moves the end. The source pointer is the start
    // of the whole buffer, hence the added offset.
    c.snapshot = static_cast<uint32_t>(uploads_.size());
    uploads_.insert(uploads_.end(), bytes + offset, bytes + offset + size);
    commands_.push_back(c);
}

namespace {

// Byte equality of two arrays of plain records (memcmp may not be given the null data of an
// empty vector).
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

bool GlFrameRecord::SamePicture(const GlFrameRecord& other) const {
    return commands_ == other.commands_ && SameBytes(snapshots_, other.snapshots_) &&
           SameBytes(constants_, other.constants_) && uploads_ == other.uploads_;
}

}  // namespace gfx
