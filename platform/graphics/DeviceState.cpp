/*
 * Holds the device's current state in arrays indexed by the API's numbers, or by a slot in the
 * case of transforms. Between BeginStateBlock and EndStateBlock, the setters for render states,
 * stage states, transforms, textures, material and vertex shader write into a Block and leave the
 * current state alone; the setters for lights, constants, streams and indices still write the
 * current state. Applying or recapturing a finished block touches the entries it recorded and
 * nothing else. Bound resources are raw pointers, so Forget must clear a resource from here before
 * it is gone.
 */
#include "platform/graphics/DeviceState.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace gfx {

namespace {

// Render states are plain 32-bit values, so a float is stored by its bit pattern: 1.0f becomes
// 0x3F800000.
uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

// Keeps one entry per key, so a later value replaces the earlier one: recording state 7 as 1 and
// then as 0 leaves the single entry (7, 0). The search is linear.
template <typename Vec, typename Key, typename Value>
void Upsert(Vec& entries, const Key& key, const Value& value) {
    for (auto& e : entries) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    entries.emplace_back(key, value);
}

}  // namespace

DeviceState::DeviceState(bool depthBuffer) : depthBuffer_(depthBuffer), link_(std::make_shared<ResourceLink>()) {
    // The link holds this object's address, and resources may keep the link longer than the state
    // lives; the destructor therefore sets the pointer to null instead of relying on the link
    // going away.
    link_->state = this;
    ResetToDefaults();
}

DeviceState::~DeviceState() { link_->state = nullptr; }

// Writes the arrays directly instead of through the setters, so a block that is being recorded
// neither takes in the defaults nor is closed by them.
void DeviceState::ResetToDefaults() {
    // A state not set below stays at 0, so a default other than 0 needs a line of its own.
    renderStates_.fill(0);
    auto set = [this](uint32_t state, uint32_t value) { renderStates_[state] = value; };
    set(static_cast<uint32_t>(RenderState::ZEnable), depthBuffer_ ? 1u : 0u);
    set(static_cast<uint32_t>(RenderState::FillMode), FillSolid);
    set(rs::kShadeMode, 2);  // Gouraud
    set(static_cast<uint32_t>(RenderState::ZWriteEnable), 1);
    set(16, 1);  // last pixel
    set(static_cast<uint32_t>(RenderState::SrcBlend), BlendOne);
    set(static_cast<uint32_t>(RenderState::DestBlend), BlendZero);
    set(static_cast<uint32_t>(RenderState::CullMode), CullCCW);
    set(rs::kZFunc, CmpLessEqual);
    set(static_cast<uint32_t>(RenderState::AlphaFunc), CmpAlways);
    set(37, FloatBits(1.0f));  // fog end
    set(38, FloatBits(1.0f));  // fog density
    set(53, 1);                // stencil fail: keep
    set(54, 1);
    set(55, 1);
    set(56, CmpAlways);
    set(58, 0xFFFFFFFFu);
    set(59, 0xFFFFFFFFu);
    set(rs::kTextureFactor, 0xFFFFFFFFu);
    set(static_cast<uint32_t>(RenderState::Clipping), 1);
    set(static_cast<uint32_t>(RenderState::Lighting), 1);
    set(rs::kColorVertex, 1);
    set(142, 1);  // local viewer
    set(rs::kDiffuseMaterialSource, McsColor1);
    set(146, McsColor2);  // specular material source
    set(rs::kAmbientMaterialSource, McsMaterial);
    set(rs::kEmissiveMaterialSource, McsMaterial);
    set(154, FloatBits(1.0f));  // point size
    set(158, FloatBits(1.0f));  // point scale A
    set(161, 1);                // multisample antialias
    set(162, 0xFFFFFFFFu);
    set(164, FloatBits(1.0f));
    set(166, FloatBits(64.0f));
    set(rs::kColorWriteEnable, 0xF);
    set(rs::kBlendOp, 1);  // add

    // Stage 0 starts by modulating its texture with the current colour, and the later stages start
    // disabled. Each stage begins with the coordinate set of its own number, so stage 3 uses set 3
    // until TexCoordIndex is changed.
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        auto& st = stageStates_[s];
        st.fill(0);
        auto tss = [&st](TextureStageState state, uint32_t value) { st[static_cast<uint32_t>(state)] = value; };
        tss(TextureStageState::ColorOp, s == 0 ? TopModulate : TopDisable);
        tss(TextureStageState::ColorArg1, TaTexture);
        tss(TextureStageState::ColorArg2, TaCurrent);
        tss(TextureStageState::AlphaOp, s == 0 ? TopSelectArg1 : TopDisable);
        tss(TextureStageState::AlphaArg1, TaTexture);
        tss(TextureStageState::AlphaArg2, TaCurrent);
        tss(TextureStageState::TexCoordIndex, s);
        tss(TextureStageState::AddressU, TaddressWrap);
        tss(TextureStageState::AddressV, TaddressWrap);
        st[25] = TaddressWrap;  // address W
        tss(TextureStageState::MagFilter, TexFilterPoint);
        tss(TextureStageState::MinFilter, TexFilterPoint);
        tss(TextureStageState::MipFilter, TexFilterNone);
        st[21] = 1;  // max anisotropy
        st[26] = TaCurrent;
        st[27] = TaCurrent;
        st[28] = TaCurrent;
    }
    transforms_.fill(Matrix{});
    lights_.fill(Light{});
    lightEnabled_.fill(false);
    material_ = Material{};
    textures_.fill(nullptr);
    vertexShader_ = 0;
    for (auto& c : constants_) c.fill(0.0f);
    streams_.fill(StreamSource{});
    indices_ = nullptr;
    baseVertexIndex_ = 0;
}

// Packs the sparse transform numbers into 14 slots: view 0, projection 1, the four world matrices
// 2 to 5 and the eight texture matrices 6 to 13. For example 257 gives slot 3 and 17 gives slot 7.
// Any other number gives -1, which callers must test before indexing.
int DeviceState::TransformSlot(TransformType type) {
    const uint32_t t = static_cast<uint32_t>(type);
    if (t == 2) return kViewSlot;
    if (t == 3) return kProjectionSlot;
    if (t >= 256 && t <= 259) return kWorldSlot + static_cast<int>(t - 256);
    if (t >= 16 && t <= 23) return 6 + static_cast<int>(t - 16);
    return -1;
}

Result DeviceState::SetRenderState(RenderState state, uint32_t value) {
    const uint32_t s = static_cast<uint32_t>(state);
    if (s >= kNumRenderStates) return kInvalidCall;
    if (recording_) {
        Upsert(recording_->renderStates, s, value);
        return kOk;
    }
    renderStates_[s] = value;
    return kOk;
}

Result DeviceState::GetRenderState(RenderState state, uint32_t* value) const {
    const uint32_t s = static_cast<uint32_t>(state);
    // The value comes from the current state even while a block is being recorded, so a state that
    // was just recorded does not read back here.
    if (!value || s >= kNumRenderStates) return kInvalidCall;
    *value = renderStates_[s];
    return kOk;
}

Result DeviceState::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    const uint32_t s = static_cast<uint32_t>(state);
    if (stage >= kMaxTextureStages || s >= kNumStageStates) return kInvalidCall;
    if (recording_) {
        // The same replace-or-append rule as Upsert, written out because the key here is the pair
        // of stage and state.
        for (auto& e : recording_->stageStates) {
            if (e.stage == stage && e.state == s) {
                e.value = value;
                return kOk;
            }
        }
        recording_->stageStates.push_back({stage, s, value});
        return kOk;
    }
    stageStates_[stage][s] = value;
    return kOk;
}

Result DeviceState::GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const {
    const uint32_t s = static_cast<uint32_t>(state);
    if (!value || stage >= kMaxTextureStages || s >= kNumStageStates) return kInvalidCall;
    *value = stageStates_[stage][s];
    return kOk;
}

Result DeviceState::SetTransform(TransformType type, const Matrix& matrix) {
    const int slot = TransformSlot(type);
    if (slot < 0) return kInvalidCall;
    if (recording_) {
        Upsert(recording_->transforms, slot, matrix);
        return kOk;
    }
    transforms_[slot] = matrix;
    return kOk;
}

Result DeviceState::GetTransform(TransformType type, Matrix* matrix) const {
    const int slot = TransformSlot(type);
    if (slot < 0 || !matrix) return kInvalidCall;
    *matrix = transforms_[slot];
    return kOk;
}

Result DeviceState::SetLight(uint32_t index, const Light& light) {
    if (index >= kMaxLights) return kInvalidCall;
    lights_[index] = light;
    return kOk;
}

Result DeviceState::LightEnable(uint32_t index, bool enable) {
    if (index >= kMaxLights) return kInvalidCall;
    lightEnabled_[index] = enable;
    return kOk;
}

Result DeviceState::SetMaterial(const Material& material) {
    if (recording_) {
        recording_->material = material;
        return kOk;
    }
    material_ = material;
    return kOk;
}

Result DeviceState::GetMaterial(Material* material) const {
    if (!material) return kInvalidCall;
    *material = material_;
    return kOk;
}

Result DeviceState::SetTexture(uint32_t stage, Texture* texture) {
    if (stage >= kMaxTextureStages) return kInvalidCall;
    if (recording_) {
        Upsert(recording_->textures, stage, texture);
        return kOk;
    }
    textures_[stage] = texture;
    return kOk;
}

Result DeviceState::SetVertexShader(uint32_t fvfOrHandle) {
    if (recording_) {
        recording_->vertexShader = fvfOrHandle;
        return kOk;
    }
    vertexShader_ = fvfOrHandle;
    return kOk;
}

Result DeviceState::SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) {
    // Testing reg first keeps the subtraction from wrapping, and subtracting avoids the overflow
    // that reg + count could have. With 96 registers, reg 90 accepts a count of 6 and refuses 7.
    if (!data || reg > kNumShaderConstants || count > kNumShaderConstants - reg) return kInvalidCall;
    // A register is four floats and the registers lie one after another, so a single copy can fill
    // several.
    std::memcpy(constants_[reg].data(), data, static_cast<size_t>(count) * 4 * sizeof(float));
    return kOk;
}

Result DeviceState::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
    if (stream >= kMaxStreams) return kInvalidCall;
    streams_[stream] = {buffer, stride};
    return kOk;
}

Result DeviceState::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) {
    indices_ = buffer;
    baseVertexIndex_ = baseVertexIndex;
    return kOk;
}

Result DeviceState::BeginStateBlock() {
    if (recording_) return kInvalidCall;
    recording_ = std::make_unique<Block>();
    return kOk;
}

Result DeviceState::EndStateBlock(uint32_t* handle) {
    // A null handle is refused before anything is changed, so the recording stays open and can
    // still be ended.
    if (!recording_ || !handle) return kInvalidCall;
    // Handles count up from 1, and deleting a block does not give its number back.
    const uint32_t h = nextBlock_++;
    blocks_.emplace(h, std::move(*recording_));
    // Moving the contents out leaves recording_ non-null, so it has to be reset for the setters to
    // reach the current state again.
    recording_.reset();
    *handle = h;
    return kOk;
}

Result DeviceState::ApplyStateBlock(uint32_t handle) {
    if (recording_) return kInvalidCall;
    const auto it = blocks_.find(handle);
    if (it == blocks_.end()) return kInvalidCall;
    const Block& b = it->second;
    for (const auto& [state, value] : b.renderStates) renderStates_[state] = value;
    for (const auto& e : b.stageStates) stageStates_[e.stage][e.state] = e.value;
    // A recorded null texture is applied like any other and unbinds its stage, whereas a stage
    // that was not recorded keeps its texture.
    for (const auto& [stage, texture] : b.textures) textures_[stage] = texture;
    for (const auto& [slot, matrix] : b.transforms) transforms_[slot] = matrix;
    if (b.material) material_ = *b.material;
    if (b.vertexShader) vertexShader_ = *b.vertexShader;
    return kOk;
}

// Refreshes the values of the entries the block already has and never adds one. A block that
// recorded only state 7 takes the current value of state 7 and still ignores the rest.
Result DeviceState::CaptureStateBlock(uint32_t handle) {
    if (recording_) return kInvalidCall;
    const auto it = blocks_.find(handle);
    if (it == blocks_.end()) return kInvalidCall;
    Block& b = it->second;
    for (auto& [state, value] : b.renderStates) value = renderStates_[state];
    for (auto& e : b.stageStates) e.value = stageStates_[e.stage][e.state];
    for (auto& [stage, texture] : b.textures) texture = textures_[stage];
    for (auto& [slot, matrix] : b.transforms) matrix = transforms_[slot];
    if (b.material) b.material = material_;
    if (b.vertexShader) b.vertexShader = vertexShader_;
    return kOk;
}

Result DeviceState::DeleteStateBlock(uint32_t handle) {
    if (recording_) return kInvalidCall;
    return blocks_.erase(handle) ? kOk : kInvalidCall;
}

void DeviceState::Forget(const Texture* texture) {
    for (auto& t : textures_) {
        if (t == texture) t = nullptr;
    }
    // Blocks hold texture pointers too, the one being recorded included; an entry left behind
    // would bind a dead texture at the next apply. The entry stays with a null pointer, so
    // applying it unbinds the stage.
    auto clear = [texture](Block& b) {
        for (auto& e : b.textures) {
            if (e.second == texture) e.second = nullptr;
        }
    };
    for (auto& [handle, block] : blocks_) clear(block);
    if (recording_) clear(*recording_);
}

void DeviceState::Forget(const VertexBuffer* buffer) {
    for (auto& s : streams_) {
        // The stride stays, but a stream without a buffer fails the draw checks. Blocks need no
        // visit, as they do not record streams or indices.
        if (s.buffer == buffer) s.buffer = nullptr;
    }
}

void DeviceState::Forget(const IndexBuffer* buffer) {
    if (indices_ == buffer) indices_ = nullptr;
}

}  // namespace gfx
