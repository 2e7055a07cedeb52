/*
 * Implements the device interface without rendering: state setters and draws report success and
 * mostly drop their arguments. What persists is the scene and state-block flags, three matrices,
 * the handle counters and the statistics. BeginScene and EndScene must alternate, as must
 * BeginStateBlock and EndStateBlock; a call out of turn returns kInvalidCall. Resource creation
 * checks its arguments and hands out memory-backed objects owned by the caller's shared_ptr.
 */
#include "platform/graphics/HeadlessDevice.h"

#include "platform/graphics/MemoryResources.h"

namespace gfx {

HeadlessDevice::HeadlessDevice(const RecordingDeviceOptions& options) : options_(options) {}

Result HeadlessDevice::Clear(Color, float, uint32_t) { return kOk; }

Result HeadlessDevice::BeginScene() {
    // A nested call is refused before the counter moves, so the statistics count only scenes that
    // really opened.
    if (inScene_) return kInvalidCall;
    inScene_ = true;
    ++stats_.scenes;
    return kOk;
}

Result HeadlessDevice::EndScene() {
    if (!inScene_) return kInvalidCall;
    inScene_ = false;
    return kOk;
}

Result HeadlessDevice::Present() {
    ++stats_.presents;
    return kOk;
}

Result HeadlessDevice::TestCooperativeLevel() { return kOk; }

// Closing the scene lets the next BeginScene succeed even if EndScene was never reached. Handle
// counters and statistics carry on, so numbers given out earlier are not issued again.
Result HeadlessDevice::Reset() {
    inScene_ = false;
    view_ = projection_ = world_ = Matrix{};
    return kOk;
}

Result HeadlessDevice::GetDeviceCaps(Caps* caps) const {
    if (!caps) return kInvalidCall;
    *caps = options_.caps;
    return kOk;
}

Result HeadlessDevice::GetBackBufferDesc(SurfaceDesc* desc) const {
    if (!desc) return kInvalidCall;
    desc->format = options_.backBufferFormat;
    desc->width = options_.backBufferWidth;
    desc->height = options_.backBufferHeight;
    return kOk;
}

Result HeadlessDevice::SetRenderState(RenderState, uint32_t) { return kOk; }
// The output value is not written, so callers must look at the result before using it.
Result HeadlessDevice::GetRenderState(RenderState, uint32_t*) const { return kNotAvailable; }
Result HeadlessDevice::SetTextureStageState(uint32_t, TextureStageState, uint32_t) { return kOk; }
Result HeadlessDevice::GetTextureStageState(uint32_t, TextureStageState, uint32_t*) const { return kNotAvailable; }

// Shared by SetTransform and GetTransform, so both accept exactly the same types. Null means a
// type outside the three kept here.
Matrix* HeadlessDevice::Slot(TransformType type) {
    switch (type) {
        case TransformType::View: return &view_;
        case TransformType::Projection: return &projection_;
        case TransformType::World: return &world_;
    }
    return nullptr;
}

Result HeadlessDevice::SetTransform(TransformType type, const Matrix& matrix) {
    // Inside a state block the recording device keeps the matrix for the block; nothing here reads it.
    if (inStateBlock_) return kOk;
    // Reached only outside a state block; inside one the call succeeds without even checking the
    // type, and GetTransform goes on returning the matrix set before the block.
    Matrix* slot = Slot(type);
    if (slot == nullptr) return kInvalidCall;
    *slot = matrix;
    return kOk;
}

Result HeadlessDevice::GetTransform(TransformType type, Matrix* matrix) const {
    // Slot is non-const because SetTransform writes through it. Here the pointer is only read, so
    // the cast does not break this method's const promise.
    Matrix* slot = const_cast<HeadlessDevice*>(this)->Slot(type);
    if (slot == nullptr || matrix == nullptr) return kInvalidCall;
    *matrix = *slot;
    return kOk;
}

Result HeadlessDevice::SetLight(uint32_t, const Light&) { return kOk; }
Result HeadlessDevice::LightEnable(uint32_t, bool) { return kOk; }
Result HeadlessDevice::SetMaterial(const Material&) { return kOk; }
Result HeadlessDevice::GetMaterial(Material*) const { return kNotAvailable; }
Result HeadlessDevice::SetTexture(uint32_t, Texture*) { return kOk; }

Result HeadlessDevice::BeginStateBlock() {
    if (inStateBlock_) return kInvalidCall;
    inStateBlock_ = true;
    return kOk;
}

Result HeadlessDevice::EndStateBlock(uint32_t* handle) {
    // A null handle is refused before the flag is cleared, so the block stays open and the call
    // can be repeated. Handles count up from 1.
    if (!inStateBlock_ || handle == nullptr) return kInvalidCall;
    inStateBlock_ = false;
    *handle = nextStateBlock_++;
    return kOk;
}

Result HeadlessDevice::ApplyStateBlock(uint32_t) { return kOk; }
Result HeadlessDevice::CaptureStateBlock(uint32_t) { return kOk; }
Result HeadlessDevice::DeleteStateBlock(uint32_t) { return kOk; }

Result HeadlessDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                     Pool pool, std::shared_ptr<Texture>* texture) {
    // A null output pointer is turned into an error first, and each later step runs only while the
    // result is still a success. The caller's pointer is therefore assigned only when creation
    // worked.
    Result r = texture ? CheckTextureArgs(width, height, format) : kInvalidCall;
    // A separate variable is needed because a pointer to shared_ptr<MemoryTexture> does not
    // convert to a pointer to shared_ptr<Texture>, though the shared_ptr itself does on
    // assignment.
    std::shared_ptr<MemoryTexture> created;
    if (Succeeded(r)) r = MemoryTexture::Create(width, height, levels, usage, format, pool, nullptr, &created);
    if (Succeeded(r)) *texture = std::move(created);
    return r;
}

Result HeadlessDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                          std::shared_ptr<VertexBuffer>* buffer) {
    const Result r = buffer ? CheckBufferLength(length) : kInvalidCall;
    if (Succeeded(r)) *buffer = std::make_shared<MemoryVertexBuffer>(length, usage, fvf, pool, nullptr);
    return r;
}

Result HeadlessDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                         std::shared_ptr<IndexBuffer>* buffer) {
    // The length is checked before the format, so when both are wrong the length's error is the
    // one returned.
    Result r = buffer ? CheckBufferLength(length) : kInvalidCall;
    if (Succeeded(r)) r = CheckIndexFormat(format);
    if (Succeeded(r)) *buffer = std::make_shared<MemoryIndexBuffer>(length, usage, format, pool, nullptr);
    return r;
}

// The shader source is ignored; only the two pointers are checked. The first handle is
// kShaderHandleTag | 1, and handles stay distinct as long as the counter does not reach the tag's
// bits.
Result HeadlessDevice::CreateVertexShader(const uint32_t* declaration, std::string_view, uint32_t* handle, uint32_t) {
    if (declaration == nullptr || handle == nullptr) return kInvalidCall;
    *handle = kShaderHandleTag | nextShader_++;
    return kOk;
}

Result HeadlessDevice::DeleteVertexShader(uint32_t) { return kOk; }
Result HeadlessDevice::SetVertexShader(uint32_t) { return kOk; }
Result HeadlessDevice::SetVertexShaderConstant(uint32_t, const void*, uint32_t) { return kOk; }
Result HeadlessDevice::SetStreamSource(uint32_t, VertexBuffer*, uint32_t) { return kOk; }
Result HeadlessDevice::SetIndices(IndexBuffer*, uint32_t) { return kOk; }

// Counts are added as given, with no check that a scene is open or buffers are bound. Indexed
// draws add to the same two totals.
Result HeadlessDevice::DrawPrimitive(PrimitiveType, uint32_t, uint32_t primitiveCount) {
    ++stats_.drawCalls;
    stats_.primitives += primitiveCount;
    return kOk;
}

Result HeadlessDevice::DrawIndexedPrimitive(PrimitiveType, uint32_t, uint32_t, uint32_t, uint32_t primitiveCount) {
    ++stats_.drawCalls;
    stats_.primitives += primitiveCount;
    return kOk;
}

}  // namespace gfx
