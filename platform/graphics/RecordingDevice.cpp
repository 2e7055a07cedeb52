/*
 * Stands in for a real device by pairing a call list with a DeviceState. Most calls are recorded
 * first and then carried out on the state, whose result is returned; calls whose record holds a
 * result or a new object are recorded afterwards. Creations pass argument checks and then the
 * configured result, and draws are only validated and counted. Indexed draws take a shortcut
 * through a table of earlier answers, which stays correct only while bufferGeneration_ is moved on
 * whenever a buffer may have been replaced.
 */
#include "platform/graphics/RecordingDevice.h"

#include <cstring>
#include <typeinfo>

#include "platform/graphics/DrawValidation.h"

namespace gfx {

namespace {

// Indexed by the value of CallKind, so the order must be that of the enum and of the DeviceCall
// alternatives.
const char* const kCallKindNames[] = {
    "Clear",
    "BeginScene",
    "EndScene",
    "Present",
    "TestCooperativeLevel",
    "Reset",
    "GetDeviceCaps",
    "GetBackBufferDesc",
    "SetRenderState",
    "GetRenderState",
    "SetTextureStageState",
    "GetTextureStageState",
    "SetTransform",
    "GetTransform",
    "SetLight",
    "LightEnable",
    "SetMaterial",
    "GetMaterial",
    "SetTexture",
    "BeginStateBlock",
    "EndStateBlock",
    "ApplyStateBlock",
    "CaptureStateBlock",
    "DeleteStateBlock",
    "CreateTexture",
    "CreateVertexBuffer",
    "CreateIndexBuffer",
    "CreateVertexShader",
    "DeleteVertexShader",
    "SetVertexShader",
    "SetVertexShaderConstant",
    "SetStreamSource",
    "SetIndices",
    "DrawPrimitive",
    "DrawIndexedPrimitive",
};
// Catches a call added without a name, but only by count: two swapped names would still compile.
static_assert(std::size(kCallKindNames) == std::variant_size_v<DeviceCall>);

}  // namespace

const char* CallKindName(CallKind kind) {
    const auto i = static_cast<size_t>(kind);
    return i < std::size(kCallKindNames) ? kCallKindNames[i] : "?";
}

// The mode is copied out of the options; SetRecordMode later changes mode_ alone.
RecordingDevice::RecordingDevice(const RecordingDeviceOptions& options)
    : options_(options), mode_(options.mode), state_(options.depthBuffer) {}

RecordingDevice::~RecordingDevice() = default;

// Drops the last frame's calls as well; the counters in stats_ go on.
void RecordingDevice::ClearCalls() {
    calls_.clear();
    lastFrame_.clear();
}

size_t RecordingDevice::CountCalls(CallKind kind) const {
    size_t n = 0;
    for (const auto& c : calls_) n += (KindOf(c) == kind);
    return n;
}

// The positions hold until the list is emptied, by ClearCalls or by Present with ClearEachFrame.
std::vector<size_t> RecordingDevice::FindCalls(CallKind kind) const {
    std::vector<size_t> found;
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (KindOf(calls_[i]) == kind) found.push_back(i);
    }
    return found;
}

// The pointer leads into a map node, so it survives the creation of other shaders and ends with
// the deletion of this one.
const RecordingDevice::ShaderRecord* RecordingDevice::Shader(uint32_t handle) const {
    const auto it = shaders_.find(handle);
    return it == shaders_.end() ? nullptr : &it->second;
}

// With a failing result and successesFirst = 2, the next two creations pass and the third and
// later ones fail until this is called again.
void RecordingDevice::SetCreateResult(Result result, uint32_t successesFirst) {
    createResult_ = result;
    createSuccessesLeft_ = successesFirst;
}

// Changes only what GetBackBufferDesc reports from now on.
void RecordingDevice::SetBackBufferSize(uint32_t width, uint32_t height) {
    options_.backBufferWidth = width;
    options_.backBufferHeight = height;
}

// The creation calls ask this only after their own argument checks, so a call rejected for its
// arguments uses up none of the remaining successes.
Result RecordingDevice::NextCreateResult() {
    if (Succeeded(createResult_)) return kOk;
    if (createSuccessesLeft_ > 0) {
        --createSuccessesLeft_;
        return kOk;
    }
    return createResult_;
}

call::DrawState RecordingDevice::Snapshot() const {
    // The values go in by position and must follow the field order of DrawState; the last three
    // are all uint32_t, so a swap would go unnoticed. Matrix and material are copies, while the
    // resource pointers own nothing and only tell which object was bound.
    return call::DrawState{
        state_.World(),
        state_.CurrentMaterial(),
        state_.TextureAt(0),
        state_.VertexShader(),
        state_.Stream(0).buffer,
        state_.Indices(),
        state_.Rs(static_cast<uint32_t>(RenderState::AlphaBlendEnable)),
        state_.Rs(static_cast<uint32_t>(RenderState::ZEnable)),
        state_.Rs(static_cast<uint32_t>(RenderState::Lighting)),
    };
}

// Only one kind of draw is answered from the table: a triangle list inside a scene, in a vertex
// format, with an unlocked memory index buffer. Everything else, failures such as a draw outside a
// scene included, takes the full check each time.
Result RecordingDevice::CheckIndexedDraw(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                         uint32_t startIndex, uint32_t primitiveCount) {
    const uint32_t vs = state_.VertexShader();
    // Scene, primitive type and the absence of a shader are fixed here because the key does not
    // hold them. Loosening one of these tests means adding it to IndexedDrawKey.
    const IndexBuffer* bound =
        inScene_ && type == PrimitiveType::TriangleList && !IsShaderHandle(vs) ? state_.Indices() : nullptr;
    // This device's own buffers are exactly memory index buffers: a type test is enough for them.
    const auto* ib = bound != nullptr && typeid(*bound) == typeid(MemoryIndexBuffer)
                         ? static_cast<const MemoryIndexBuffer*>(bound)
                         : dynamic_cast<const MemoryIndexBuffer*>(bound);
    // A locked index buffer may be changing under the check: always look again.
    if (ib == nullptr || ib->IsLocked()) {
        return CheckDrawIndexedPrimitive(state_, inScene_, CurrentDeclaration(), type, minIndex, numVertices,
                                         startIndex, primitiveCount);
    }
    const StreamSource& stream0 = state_.Stream(0);
    // The lock count makes an answer stale once the indices are locked again, and the generation
    // does so when a buffer is created or the device is reset.
    const IndexedDrawKey key{ib,         ib->LockCount(),          stream0.buffer,   stream0.stride,
                             vs,         state_.BaseVertexIndex(), minIndex,         numVertices,
                             startIndex, primitiveCount,           bufferGeneration_};
    constexpr size_t kSlots = 1024;
    // The table is allocated at the first draw that can use it and keeps its size, so the slot
    // reference below stays valid.
    if (drawChecks_.empty()) drawChecks_.resize(kSlots);
    // The shifts drop low address bits, which alignment leaves mostly equal. The odd multiplier
    // sends neighbouring start indices to different slots, since only the low 10 bits survive the
    // modulo. Two draws that share a slot merely displace each other: the whole key is compared,
    // so a collision costs a repeated check, not a wrong answer.
    const size_t hash = (reinterpret_cast<uintptr_t>(ib) >> 4) ^ (reinterpret_cast<uintptr_t>(stream0.buffer) >> 3) ^
                        (static_cast<size_t>(startIndex) * 0x9E3779B1u) ^ primitiveCount;
    IndexedDrawCheck& slot = drawChecks_[hash % kSlots];
    // A fresh slot holds a null index buffer while ib is not null here, so its default kOk cannot
    // be taken for an answer.
    if (slot.key == key) return slot.result;
    slot.key = key;
    // Failures are kept like successes. The declaration is null because a vertex format, not a
    // shader, is set.
    slot.result =
        CheckDrawIndexedPrimitive(state_, inScene_, nullptr, type, minIndex, numVertices, startIndex, primitiveCount);
    return slot.result;
}

// ---- per frame ----

Result RecordingDevice::Clear(Color color, float z, uint32_t stencil) {
    // Succeeds outside a scene too; no scene check is made.
    Record(call::Clear{color, z, stencil});
    return kOk;
}

Result RecordingDevice::BeginScene() {
    // The configured result comes first; a second BeginScene without an EndScene gives
    // kInvalidCall. Only a success opens the scene and counts it, but the call is recorded either
    // way.
    Result r = beginSceneResult_;
    if (Succeeded(r) && inScene_) r = kInvalidCall;
    if (Succeeded(r)) {
        inScene_ = true;
        ++stats_.scenes;
    }
    Record(call::BeginScene{r});
    return r;
}

Result RecordingDevice::EndScene() {
    // Recorded before the check, so an EndScene without a scene is in the list too, with nothing
    // to mark it as failed.
    Record(call::EndScene{});
    if (!inScene_) return kInvalidCall;
    inScene_ = false;
    return kOk;
}

Result RecordingDevice::Present() {
    // Any failing cooperative level is reported as kDeviceLost here, while TestCooperativeLevel
    // returns the level itself.
    const Result r = Failed(cooperativeLevel_) ? kDeviceLost : kOk;
    ++stats_.presents;
    // Must come before the swap, so that Present closes the frame it ends instead of opening the
    // next one.
    Record(call::Present{r});
    if (mode_ == RecordMode::ClearEachFrame) {
        // Swapping and then clearing lets the two lists reuse each other's storage from frame to
        // frame.
        lastFrame_.swap(calls_);
        calls_.clear();
    }
    return r;
}

Result RecordingDevice::TestCooperativeLevel() {
    Record(call::TestCooperativeLevel{cooperativeLevel_});
    return cooperativeLevel_;
}

Result RecordingDevice::Reset() {
    // Retires the kept draw answers, even when the reset then fails.
    ++bufferGeneration_;
    const Result r = resetResult_;
    // A failed reset leaves state, cooperative level and scene as they were. Shader records
    // outlive a successful one too, so Shader still finds their handles.
    if (Succeeded(r)) {
        state_.ResetToDefaults();
        cooperativeLevel_ = kOk;
        inScene_ = false;
    }
    Record(call::Reset{r});
    return r;
}

Result RecordingDevice::GetDeviceCaps(Caps* caps) const {
    // Recording works in const calls because calls_ is mutable. A call with a null pointer is
    // recorded before it is refused.
    Record(call::GetDeviceCaps{});
    if (!caps) return kInvalidCall;
    *caps = options_.caps;
    return kOk;
}

Result RecordingDevice::GetBackBufferDesc(SurfaceDesc* desc) const {
    Record(call::GetBackBufferDesc{});
    if (!desc) return kInvalidCall;
    desc->format = options_.backBufferFormat;
    desc->width = options_.backBufferWidth;
    desc->height = options_.backBufferHeight;
    return kOk;
}

// ---- state ----

Result RecordingDevice::SetRenderState(RenderState state, uint32_t value) {
    // Recorded before the state judges it, so a refused call is listed as well, without its
    // result. The plain setters below keep this order.
    Record(call::SetRenderState{state, value});
    return state_.SetRenderState(state, value);
}

Result RecordingDevice::GetRenderState(RenderState state, uint32_t* value) const {
    // The record says which state was asked for, not the value that was returned.
    Record(call::GetRenderState{state});
    return state_.GetRenderState(state, value);
}

Result RecordingDevice::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    Record(call::SetTextureStageState{stage, state, value});
    return state_.SetTextureStageState(stage, state, value);
}

Result RecordingDevice::GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const {
    Record(call::GetTextureStageState{stage, state});
    return state_.GetTextureStageState(stage, state, value);
}

Result RecordingDevice::SetTransform(TransformType type, const Matrix& matrix) {
    Record(call::SetTransform{type, matrix});
    return state_.SetTransform(type, matrix);
}

Result RecordingDevice::GetTransform(TransformType type, Matrix* matrix) const {
    Record(call::GetTransform{type});
    return state_.GetTransform(type, matrix);
}

Result RecordingDevice::SetLight(uint32_t index, const Light& light) {
    Record(call::SetLight{index, light});
    return state_.SetLight(index, light);
}

Result RecordingDevice::LightEnable(uint32_t index, bool enable) {
    Record(call::LightEnable{index, enable});
    return state_.LightEnable(index, enable);
}

Result RecordingDevice::SetMaterial(const Material& material) {
    Record(call::SetMaterial{material});
    return state_.SetMaterial(material);
}

Result RecordingDevice::GetMaterial(Material* material) const {
    Record(call::GetMaterial{});
    return state_.GetMaterial(material);
}

Result RecordingDevice::SetTexture(uint32_t stage, Texture* texture) {
    Record(call::SetTexture{stage, texture});
    return state_.SetTexture(stage, texture);
}

Result RecordingDevice::BeginStateBlock() {
    Record(call::BeginStateBlock{});
    return state_.BeginStateBlock();
}

Result RecordingDevice::EndStateBlock(uint32_t* handle) {
    // Runs before recording because the handle exists only afterwards. On failure *handle is not
    // read and 0 is recorded.
    const Result r = state_.EndStateBlock(handle);
    Record(call::EndStateBlock{Succeeded(r) ? *handle : 0});
    return r;
}

Result RecordingDevice::ApplyStateBlock(uint32_t handle) {
    Record(call::ApplyStateBlock{handle});
    return state_.ApplyStateBlock(handle);
}

Result RecordingDevice::CaptureStateBlock(uint32_t handle) {
    Record(call::CaptureStateBlock{handle});
    return state_.CaptureStateBlock(handle);
}

Result RecordingDevice::DeleteStateBlock(uint32_t handle) {
    Record(call::DeleteStateBlock{handle});
    return state_.DeleteStateBlock(handle);
}

// ---- resources ----

Result RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                      Pool pool, std::shared_ptr<Texture>* texture) {
    // Each step runs only while r is a success, so the caller's pointer is written only at the
    // end. The record is made in any case, and its raw texture pointer does not keep the texture
    // alive.
    Result r = texture ? CheckTextureArgs(width, height, format) : kInvalidCall;
    if (Succeeded(r)) r = NextCreateResult();
    std::shared_ptr<MemoryTexture> created;
    if (Succeeded(r)) r = MemoryTexture::Create(width, height, levels, usage, format, pool, state_.Link(), &created);
    if (Succeeded(r)) *texture = created;
    Record(call::CreateTexture{width, height, levels, usage, format, pool, created.get(), r});
    return r;
}

Result RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                           std::shared_ptr<VertexBuffer>* buffer) {
    // A new buffer may get the address of a freed one, and a kept draw answer would then match by
    // pointer alone. Moving the generation on first covers every path below.
    ++bufferGeneration_;
    Result r = buffer ? CheckBufferLength(length) : kInvalidCall;
    if (Succeeded(r)) r = NextCreateResult();
    std::shared_ptr<MemoryVertexBuffer> created;
    if (Succeeded(r)) {
        created = std::make_shared<MemoryVertexBuffer>(length, usage, fvf, pool, state_.Link());
        *buffer = created;
    }
    Record(call::CreateVertexBuffer{length, usage, fvf, pool, created.get(), r});
    return r;
}

Result RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                          std::shared_ptr<IndexBuffer>* buffer) {
    ++bufferGeneration_;
    Result r = buffer ? CheckBufferLength(length) : kInvalidCall;
    // The format is checked ahead of NextCreateResult, so a wrong format does not count as one of
    // the allowed successes.
    if (Succeeded(r)) r = CheckIndexFormat(format);
    if (Succeeded(r)) r = NextCreateResult();
    std::shared_ptr<MemoryIndexBuffer> created;
    if (Succeeded(r)) {
        created = std::make_shared<MemoryIndexBuffer>(length, usage, format, pool, state_.Link());
        *buffer = created;
    }
    Record(call::CreateIndexBuffer{length, usage, format, pool, created.get(), r});
    return r;
}

Result RecordingDevice::CreateVertexShader(const uint32_t* declaration, std::string_view source, uint32_t* handle,
                                           uint32_t usage) {
    ShaderRecord record;
    Result r = handle ? ParseVertexDeclaration(declaration, &record.inputs) : kInvalidCall;
    if (Succeeded(r)) r = NextCreateResult();
    uint32_t h = 0;
    if (Succeeded(r)) {
        // Constants embedded in the declaration are loaded into the device state at creation, not
        // when the shader is set. A register takes four floats, so 8 values fill 2 registers from
        // c.reg on.
        for (const DeclarationConstants& c : record.inputs.constants) {
            state_.SetVertexShaderConstant(c.reg, c.values.data(), static_cast<uint32_t>(c.values.size() / 4));
        }
        record.declaration.assign(declaration, declaration + record.inputs.tokenCount);
        record.source.assign(source);
        record.usage = usage;
        // The tag keeps handles apart from vertex format codes. The counter moves on only with a
        // successful creation and does not go back on deletion; after a failure h stays 0 and that
        // is what gets recorded.
        h = kShaderHandleTag | nextShader_++;
        shaders_.emplace(h, std::move(record));
        *handle = h;
    }
    Record(call::CreateVertexShader{h, usage, r});
    return r;
}

Result RecordingDevice::DeleteVertexShader(uint32_t handle) {
    Record(call::DeleteVertexShader{handle});
    if (shaders_.erase(handle) == 0) return kInvalidCall;
    // The current shader must not name a deleted record. This goes straight to the state, so no
    // SetVertexShader call appears in the list.
    if (state_.VertexShader() == handle) state_.SetVertexShader(0);
    return kOk;
}

Result RecordingDevice::SetVertexShader(uint32_t fvfOrHandle) {
    Record(call::SetVertexShader{fvfOrHandle});
    return state_.SetVertexShader(fvfOrHandle);
}

Result RecordingDevice::SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) {
    // The state goes first because data may be read only once the call is accepted; a refused call
    // is recorded with its register and count but no floats. For count = 2 the copy is 8 floats.
    const Result r = state_.SetVertexShaderConstant(reg, data, count);
    // Tested here and not just in Record, so that nothing is allocated or copied with recording
    // off.
    if (mode_ != RecordMode::Off) {
        call::SetVertexShaderConstant c{reg, count, {}};
        if (Succeeded(r)) {
            c.data.resize(static_cast<size_t>(count) * 4);
            std::memcpy(c.data.data(), data, c.data.size() * sizeof(float));
        }
        Record(std::move(c));
    }
    return r;
}

Result RecordingDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
    Record(call::SetStreamSource{stream, buffer, stride});
    return state_.SetStreamSource(stream, buffer, stride);
}

Result RecordingDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) {
    Record(call::SetIndices{buffer, baseVertexIndex});
    return state_.SetIndices(buffer, baseVertexIndex);
}

// ---- draws ----

const VertexDeclaration* RecordingDevice::CurrentDeclaration() const {
    // Handles carry the tag, so a vertex format finds no entry and gives nullptr.
    const auto it = shaders_.find(state_.VertexShader());
    return it == shaders_.end() ? nullptr : &it->second.inputs;
}

Result RecordingDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    // Checked in full each time; only indexed draws use the table.
    const Result r = CheckDrawPrimitive(state_, inScene_, CurrentDeclaration(), type, startVertex, primitiveCount);
    if (Succeeded(r)) {
        ++stats_.drawCalls;
        stats_.primitives += primitiveCount;
    }
    // Record would drop the call with recording off, but its argument would be built first; the
    // test saves the Snapshot. The counters above run in every mode and take successful draws
    // only.
    if (mode_ != RecordMode::Off) Record(call::DrawPrimitive{type, startVertex, primitiveCount, Snapshot(), r});
    return r;
}

Result RecordingDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                             uint32_t startIndex, uint32_t primitiveCount) {
    // A refused draw adds nothing to the counters, yet it is recorded with its result and the
    // state it met.
    const Result r = CheckIndexedDraw(type, minIndex, numVertices, startIndex, primitiveCount);
    if (Succeeded(r)) {
        ++stats_.drawCalls;
        stats_.primitives += primitiveCount;
    }
    if (mode_ != RecordMode::Off) {
        Record(call::DrawIndexedPrimitive{type, minIndex, numVertices, startIndex, primitiveCount, Snapshot(), r});
    }
    return r;
}

}  // namespace gfx
