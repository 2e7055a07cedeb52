/*
 * Pins down the behaviour of the recording device, which stands in for a graphics device in tests:
 * it keeps state, stores resource bytes in memory, checks draws and logs calls. The tests set
 * state through the device interface, then read it back through the getters, the state object, the
 * call record or the statistics. Order matters throughout: draws count only between BeginScene and
 * EndScene, state set between BeginStateBlock and EndStateBlock goes into the block and not the
 * device, and Present closes a frame. Forced results let tests act out lost devices and failed
 * creations.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/RecordingDevice.h"

namespace gfx {
namespace {

// Reads one render state. The odd start value makes a getter that reports success without writing
// anything show up as a wrong value in the caller's comparison.
uint32_t Rs(const Device& d, RenderState s) {
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(d.GetRenderState(s, &v), kOk);
    return v;
}

// The same for a texture stage state, which also needs the stage number.
uint32_t Tss(const Device& d, uint32_t stage, TextureStageState s) {
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(d.GetTextureStageState(stage, s, &v), kOk);
    return v;
}

TEST(RecordingDevice, StartsWithTheOldDeviceDefaults) {
    RecordingDevice device;
    const struct {
        RenderState state;
        uint32_t value;
    } renderStates[] = {
        {RenderState::ZEnable, 1},         {RenderState::ZWriteEnable, 1},      {RenderState::Lighting, 1},
        {RenderState::CullMode, CullCCW},  {RenderState::AlphaBlendEnable, 0},  {RenderState::AlphaTestEnable, 0},
        {RenderState::SrcBlend, BlendOne}, {RenderState::DestBlend, BlendZero}, {RenderState::AlphaFunc, CmpAlways},
        {RenderState::Ambient, 0},         {RenderState::FillMode, FillSolid},  {RenderState::NormalizeNormals, 0},
        {RenderState::Clipping, 1},        {RenderState::SpecularEnable, 0},
    };
    // The state is cast to a number for the message because a scoped enum cannot be streamed
    // directly.
    for (const auto& c : renderStates) EXPECT_EQ(Rs(device, c.state), c.value) << static_cast<uint32_t>(c.state);

    EXPECT_EQ(Tss(device, 0, TextureStageState::ColorOp), TopModulate);
    EXPECT_EQ(Tss(device, 0, TextureStageState::ColorArg1), TaTexture);
    EXPECT_EQ(Tss(device, 0, TextureStageState::ColorArg2), TaCurrent);
    EXPECT_EQ(Tss(device, 0, TextureStageState::AlphaOp), TopSelectArg1);
    EXPECT_EQ(Tss(device, 1, TextureStageState::ColorOp), TopDisable);
    EXPECT_EQ(Tss(device, 0, TextureStageState::AddressU), TaddressWrap);
    EXPECT_EQ(Tss(device, 0, TextureStageState::MagFilter), TexFilterPoint);
    EXPECT_EQ(Tss(device, 0, TextureStageState::MipFilter), TexFilterNone);
    // The default texture coordinate index differs by stage: each stage starts with its own
    // number, so stage 3 is asked here, where a plain zero default would be noticed.
    EXPECT_EQ(Tss(device, 3, TextureStageState::TexCoordIndex), 3u);

    Matrix world;
    // Spoils the matrix first, so that the comparison with identity can pass only if GetTransform
    // overwrites it.
    world.m[0][0] = 5;
    EXPECT_EQ(device.GetTransform(TransformType::World, &world), kOk);
    EXPECT_EQ(world, Matrix::Identity());

    SurfaceDesc desc;
    EXPECT_EQ(device.GetBackBufferDesc(&desc), kOk);
    EXPECT_EQ(desc.width, 480u);
    EXPECT_EQ(desc.height, 360u);

    // The depth test default depends on the options: with a depth buffer it starts at 1, as
    // checked above, and without one at 0.
    RecordingDeviceOptions noDepth;
    noDepth.depthBuffer = false;
    RecordingDevice flat(noDepth);
    EXPECT_EQ(Rs(flat, RenderState::ZEnable), 0u);
}

TEST(RecordingDevice, RecordsCallsWithArgumentsAndDrawState) {
    RecordingDevice device;
    std::shared_ptr<VertexBuffer> vb;
    ASSERT_EQ(device.CreateVertexBuffer(3 * 36, 0, 0x152, Pool::Managed, &vb), kOk);
    std::shared_ptr<Texture> texture;
    ASSERT_EQ(device.CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture), kOk);
    // Creation is done, so the record is emptied and the Clear call below is at position 0.
    device.ClearCalls();

    Matrix world;
    world.m[3][0] = 7;
    Material material;
    material.diffuse = {1, 0.5f, 0.25f, 1};
    device.Clear(0, 1.0f, 0);
    device.BeginScene();
    device.SetTransform(TransformType::World, world);
    device.SetMaterial(material);
    device.SetTexture(0, texture.get());
    device.SetRenderState(RenderState::AlphaBlendEnable, 1);
    device.SetVertexShader(0x152);
    device.SetStreamSource(0, vb.get(), 36);
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kOk);
    device.EndScene();
    device.Present();

    const auto& calls = device.Calls();
    ASSERT_EQ(calls.size(), 11u);
    const CallKind kinds[] = {CallKind::Clear,           CallKind::BeginScene,      CallKind::SetTransform,
                              CallKind::SetMaterial,     CallKind::SetTexture,      CallKind::SetRenderState,
                              CallKind::SetVertexShader, CallKind::SetStreamSource, CallKind::DrawPrimitive,
                              CallKind::EndScene,        CallKind::Present};
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(KindOf(calls[i]), kinds[i]) << CallKindName(kinds[i]);
    EXPECT_EQ(std::get<call::Clear>(calls[0]).z, 1.0f);
    EXPECT_EQ(std::get<call::SetTransform>(calls[2]).matrix, world);
    // A recorded draw carries a snapshot of the state it was drawn with. A test can therefore
    // check what a draw used without replaying the calls before it.
    const auto& draw = std::get<call::DrawPrimitive>(calls[8]);
    EXPECT_EQ(draw.state.world, world);
    EXPECT_EQ(draw.state.material, material);
    EXPECT_EQ(draw.state.texture0, texture.get());
    EXPECT_EQ(draw.state.alphaBlendEnable, 1u);
    EXPECT_EQ(draw.state.stream0, vb.get());
    EXPECT_EQ(device.Stats().drawCalls, 1u);
    EXPECT_EQ(device.Stats().primitives, 1u);
}

TEST(RecordingDevice, RejectsDrawsOutsideASceneOrPastTheBuffer) {
    RecordingDevice device;
    std::shared_ptr<VertexBuffer> vb;
    device.CreateVertexBuffer(3 * 36, 0, 0x152, Pool::Managed, &vb);
    device.SetVertexShader(0x152);
    device.SetStreamSource(0, vb.get(), 36);
    // Shader format and vertex stream are already set, so the missing scene is the only reason for
    // the refusal. The same draw succeeds three lines further on.
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kInvalidCall);
    device.BeginScene();
    EXPECT_EQ(device.BeginScene(), kInvalidCall);
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kOk);
    // Starting at vertex 1, a triangle reads vertices 1 to 3 and needs 4 * 36 = 144 bytes, while
    // the buffer has 3 * 36 = 108.
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 1, 1), kInvalidCall);
    std::shared_ptr<IndexBuffer> ib;
    // Six bytes hold three 16-bit indices. A draw from index 0 fits exactly, and one from index 3
    // would read indices 3 to 5, all past the end.
    device.CreateIndexBuffer(6, 0, Format::Index16, Pool::Managed, &ib);
    device.SetIndices(ib.get(), 0);
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 1), kOk);
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 3, 1), kInvalidCall);
    // Refused draws do not count: of the five attempts, one plain and one indexed draw were
    // accepted.
    EXPECT_EQ(device.Stats().drawCalls, 2u);
}

// A draw already found legal is checked again when anything it reads has changed since.
TEST(RecordingDevice, AnIndexedDrawIsCheckedAgainAfterWhatItReadsChanges) {
    // One way to make a legal draw illegal. The function gets the device, a list that keeps new
    // buffers alive, and the bound index buffer.
    struct Change {
        const char* name;
        std::function<void(RecordingDevice&, std::vector<std::shared_ptr<void>>&, IndexBuffer*)> apply;
    };
    // SetStreamSource takes a raw pointer, so something else has to own the buffer while it is
    // bound. The list does that, and shared_ptr<void> still destroys the object with its real
    // type.
    auto makeVertices = [](RecordingDevice& d, std::vector<std::shared_ptr<void>>& keep, uint32_t bytes) {
        std::shared_ptr<VertexBuffer> vb;
        EXPECT_EQ(d.CreateVertexBuffer(bytes, 0, 0x152, Pool::Managed, &vb), kOk);
        keep.push_back(vb);
        return vb.get();
    };
    // Each entry breaks the draw of vertices 0 to 2 in a different way. A base vertex of 1 turns
    // index 2 into vertex 3; a 72-byte buffer holds only two vertices; a stride of 48 needs 3 * 48
    // = 144 bytes where there are 108; the last format has no position.
    const Change changes[] = {
        {"IndicesRewritten",
         [](RecordingDevice&, std::vector<std::shared_ptr<void>>&, IndexBuffer* ib) {
             void* data = nullptr;
             ASSERT_EQ(ib->Lock(0, 0, &data, 0), kOk);
             // Index 9 lies outside the vertices 0 to 2. The change is made in the buffer's memory
             // with no call on the device, so the device has to learn of it through the buffer.
             static_cast<uint16_t*>(data)[2] = 9;
             ib->Unlock();
         }},
        {"BaseVertexMoved",
         [](RecordingDevice& d, std::vector<std::shared_ptr<void>>&, IndexBuffer* ib) { d.SetIndices(ib, 1); }},
        {"ShorterVertexBuffer", [&](RecordingDevice& d, std::vector<std::shared_ptr<void>>& keep,
                                    IndexBuffer*) { d.SetStreamSource(0, makeVertices(d, keep, 2 * 36), 36); }},
        {"LongerStride", [](RecordingDevice& d, std::vector<std::shared_ptr<void>>&,
                            IndexBuffer*) { d.SetStreamSource(0, d.State().Stream(0).buffer, 48); }},
        {"FormatWithoutPosition",
         [](RecordingDevice& d, std::vector<std::shared_ptr<void>>&, IndexBuffer*) { d.SetVertexShader(0x100); }},
    };
    for (const Change& change : changes) {
        // Each change starts from a new device and new buffers, so that one case cannot hide or
        // cause the failure of the next.
        RecordingDevice device;
        std::vector<std::shared_ptr<void>> keep;
        device.SetVertexShader(0x152);
        device.SetStreamSource(0, makeVertices(device, keep, 3 * 36), 36);
        std::shared_ptr<IndexBuffer> ib;
        ASSERT_EQ(device.CreateIndexBuffer(6, 0, Format::Index16, Pool::Managed, &ib), kOk);
        void* data = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, &data, 0), kOk);
        const uint16_t indices[3] = {0, 1, 2};
        std::memcpy(data, indices, sizeof indices);
        ib->Unlock();
        device.SetIndices(ib.get(), 0);
        device.BeginScene();
        // The second pass repeats an identical draw with nothing changed in between, which is when
        // an earlier verdict may be reused. The draw after the change has the same arguments, so
        // only the changed state can alter the result.
        for (int twice = 0; twice < 2; ++twice)
            EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 1), kOk) << change.name;
        change.apply(device, keep, ib.get());
        EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 1), kInvalidCall) << change.name;
    }
}

TEST(RecordingDevice, StateBlocksRecordWithoutChangingStateThenCaptureAndApply) {
    RecordingDevice device;
    std::shared_ptr<Texture> glyphs;
    device.CreateTexture(8, 8, 1, 0, Format::A4R4G4B4, Pool::Managed, &glyphs);

    // The font's pattern: two blocks over the same states.
    uint32_t saved = 0, draw = 0;
    // Both blocks record the same states with the same values. They differ only after one of them
    // captures the device's state.
    for (uint32_t* handle : {&saved, &draw}) {
        ASSERT_EQ(device.BeginStateBlock(), kOk);
        device.SetTexture(0, glyphs.get());
        device.SetRenderState(RenderState::ZEnable, 0);
        device.SetRenderState(RenderState::AlphaTestEnable, 1);
        device.SetTextureStageState(0, TextureStageState::MinFilter, TexFilterPoint);
        ASSERT_EQ(device.EndStateBlock(handle), kOk);
    }
    EXPECT_NE(saved, draw);
    // Recording changed nothing.
    EXPECT_EQ(Rs(device, RenderState::ZEnable), 1u);
    EXPECT_EQ(Rs(device, RenderState::AlphaTestEnable), 0u);
    EXPECT_EQ(device.State().TextureAt(0), nullptr);

    // The caller's state, captured, then the drawing state applied and the caller's restored.
    device.SetTextureStageState(0, TextureStageState::MinFilter, TexFilterLinear);
    // Capture replaces the values in the block with the device's current ones, for the states the
    // block recorded. Without this step, applying the saved block would set the drawing state
    // again and not the caller's.
    ASSERT_EQ(device.CaptureStateBlock(saved), kOk);
    ASSERT_EQ(device.ApplyStateBlock(draw), kOk);
    EXPECT_EQ(Rs(device, RenderState::ZEnable), 0u);
    EXPECT_EQ(Rs(device, RenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(Tss(device, 0, TextureStageState::MinFilter), TexFilterPoint);
    EXPECT_EQ(device.State().TextureAt(0), glyphs.get());
    ASSERT_EQ(device.ApplyStateBlock(saved), kOk);
    EXPECT_EQ(Rs(device, RenderState::ZEnable), 1u);
    EXPECT_EQ(Rs(device, RenderState::AlphaTestEnable), 0u);
    EXPECT_EQ(Tss(device, 0, TextureStageState::MinFilter), TexFilterLinear);
    // Having no texture is a value like any other: the block captured an empty stage, so applying
    // it must unbind the glyphs.
    EXPECT_EQ(device.State().TextureAt(0), nullptr);

    EXPECT_EQ(device.DeleteStateBlock(saved), kOk);
    EXPECT_EQ(device.ApplyStateBlock(saved), kInvalidCall);
    EXPECT_EQ(device.EndStateBlock(&saved), kInvalidCall);  // not recording
}

TEST(RecordingDevice, DestroyedTextureIsUnboundEverywhere) {
    RecordingDevice device;
    std::shared_ptr<Texture> texture;
    device.CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture);
    uint32_t block = 0;
    // The texture is referenced from two places, a recorded block and the device's stage 0, and
    // neither may keep the pointer once the texture is gone.
    device.BeginStateBlock();
    device.SetTexture(0, texture.get());
    device.EndStateBlock(&block);
    device.SetTexture(0, texture.get());
    // Drops the last owner. Neither the binding nor the block keeps the texture alive, so both
    // have to forget it; applying the block afterwards must bind nothing and not a dangling
    // pointer.
    texture.reset();
    EXPECT_EQ(device.State().TextureAt(0), nullptr);
    device.ApplyStateBlock(block);
    EXPECT_EQ(device.State().TextureAt(0), nullptr);
}

TEST(RecordingDevice, CooperativeLevelAndResetAreConfigurable) {
    RecordingDevice device;
    EXPECT_EQ(device.TestCooperativeLevel(), kOk);
    device.SetRenderState(RenderState::Ambient, 0x444444);
    device.SetCooperativeLevel(kDeviceLost);
    EXPECT_EQ(device.TestCooperativeLevel(), kDeviceLost);
    EXPECT_EQ(device.Present(), kDeviceLost);
    device.SetCooperativeLevel(kDeviceNotReset);
    EXPECT_EQ(device.TestCooperativeLevel(), kDeviceNotReset);
    // A failed reset must leave everything as it was: the device still reports that it needs a
    // reset, and the ambient colour set above is still there.
    device.SetResetResult(kFail);
    EXPECT_EQ(device.Reset(), kFail);
    EXPECT_EQ(device.TestCooperativeLevel(), kDeviceNotReset);
    EXPECT_EQ(Rs(device, RenderState::Ambient), 0x444444u);
    device.SetResetResult(kOk);
    EXPECT_EQ(device.Reset(), kOk);
    EXPECT_EQ(device.TestCooperativeLevel(), kOk);
    EXPECT_EQ(Rs(device, RenderState::Ambient), 0u);  // a reset loses the state
    device.SetBeginSceneResult(kFail);
    EXPECT_EQ(device.BeginScene(), kFail);
    EXPECT_FALSE(device.InScene());
}

TEST(RecordingDevice, CreateFailuresAfterACountOfSuccesses) {
    RecordingDevice device;
    // Two creations succeed and the third fails. The failure then stays in force for other kinds
    // of resource as well, as the texture shows, until a result of kOk is set again.
    device.SetCreateResult(kOutOfVideoMemory, 2);
    std::shared_ptr<VertexBuffer> vb;
    EXPECT_EQ(device.CreateVertexBuffer(36, 0, 0, Pool::Managed, &vb), kOk);
    EXPECT_EQ(device.CreateVertexBuffer(36, 0, 0, Pool::Managed, &vb), kOk);
    EXPECT_EQ(device.CreateVertexBuffer(36, 0, 0, Pool::Managed, &vb), kOutOfVideoMemory);
    std::shared_ptr<Texture> t;
    EXPECT_EQ(device.CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), kOutOfVideoMemory);
    device.SetCreateResult(kOk);
    EXPECT_EQ(device.CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), kOk);
    // These fail for their arguments alone, with creation switched back to success: a width of
    // zero, and a colour format for an index buffer.
    EXPECT_LT(device.CreateTexture(0, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), 0);
    EXPECT_LT(device.CreateIndexBuffer(6, 0, Format::A8R8G8B8, Pool::Managed, nullptr), 0);
}

TEST(RecordingDevice, ResourcesKeepTheirBytes) {
    RecordingDevice device;
    std::shared_ptr<VertexBuffer> vb;
    device.CreateVertexBuffer(144, 0, 0x152, Pool::Managed, &vb);
    void* data = nullptr;
    // Arguments are offset, then size. An offset and size of zero, used further down, lock the
    // whole buffer.
    ASSERT_EQ(vb->Lock(100, 8, &data, 0), kOk);
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), kInvalidCall);  // already locked
    std::memcpy(data, "abcdefgh", 8);
    ASSERT_EQ(vb->Unlock(), kOk);
    EXPECT_EQ(vb->Unlock(), kInvalidCall);
    // 140 + 8 = 148 runs past the 144 bytes of the buffer. The refused lock must not leave the
    // buffer locked, since the next one has to succeed.
    EXPECT_EQ(vb->Lock(140, 8, &data, 0), kInvalidCall);  // past the end
    ASSERT_EQ(vb->Lock(0, 0, &data, LockReadOnly), kOk);
    // This lock starts at byte 0, so the text written through the earlier partial lock is found
    // 100 bytes in.
    EXPECT_EQ(std::memcmp(static_cast<char*>(data) + 100, "abcdefgh", 8), 0);
    vb->Unlock();

    std::shared_ptr<Texture> texture;
    // Asking for zero levels means the full chain. Sizes halve down to 1 x 1 and never fall below
    // 1, so level 2 of 8 x 4 is 2 x 1.
    device.CreateTexture(8, 4, 0, 0, Format::A4R4G4B4, Pool::Managed, &texture);
    EXPECT_EQ(texture->GetLevelCount(), 4u);  // 8x4, 4x2, 2x1, 1x1
    SurfaceDesc desc;
    texture->GetLevelDesc(2, &desc);
    EXPECT_EQ(desc.width, 2u);
    EXPECT_EQ(desc.height, 1u);
    LockedRect rect;
    ASSERT_EQ(texture->LockRect(0, &rect, 0), kOk);
    // The pitch is in bytes: 8 texels of 2 bytes each.
    EXPECT_EQ(rect.pitch, 16);
    static_cast<uint16_t*>(rect.bits)[3] = 0xF0FF;
    texture->UnlockRect(0);
    texture->LockRect(0, &rect, LockReadOnly);
    EXPECT_EQ(static_cast<uint16_t*>(rect.bits)[3], 0xF0FF);
    texture->UnlockRect(0);
}

TEST(RecordingDevice, FrameModesBoundTheRecord) {
    RecordingDeviceOptions options;
    options.mode = RecordMode::ClearEachFrame;
    RecordingDevice device(options);
    for (int frame = 0; frame < 3; ++frame) {
        device.Clear(0, 1, 0);
        device.BeginScene();
        device.EndScene();
        device.Present();
        // Present moves the finished frame out of the running record. The count of four in each
        // round shows that the last frame is replaced and not added to.
        EXPECT_TRUE(device.Calls().empty());
        ASSERT_EQ(device.LastFrameCalls().size(), 4u);
        EXPECT_EQ(KindOf(device.LastFrameCalls().back()), CallKind::Present);
    }
    device.SetRecordMode(RecordMode::Off);
    device.Clear(0, 1, 0);
    EXPECT_TRUE(device.Calls().empty());
    // The statistics cover the whole run and are not emptied along with the record at each frame.
    EXPECT_EQ(device.Stats().presents, 3u);
}

TEST(RecordingDevice, ShadersKeepDeclarationSourceAndConstants) {
    RecordingDevice device;
    const uint32_t declaration[] = {VsdStream(0),    VsdRegFloat3(0), VsdRegColor(3), VsdStream(1),
                                    VsdRegFloat3(1), VsdRegColor(4),  kVsdEnd};
    uint32_t handle = 0;
    ASSERT_EQ(device.CreateVertexShader(declaration, "void main() {}", &handle, 0), kOk);
    EXPECT_TRUE(IsShaderHandle(handle));
    const auto* shader = device.Shader(handle);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->declaration.size(), 7u);
    // The third token is the colour entry for register 3, and the register number is visible in
    // its low digits.
    EXPECT_EQ(shader->declaration[2], 0x40040003u);
    EXPECT_EQ(shader->source, "void main() {}");

    const float weights[4] = {0.25f, 0.75f, 0, 0};
    EXPECT_EQ(device.SetVertexShaderConstant(2, weights, 1), kOk);
    // Two registers from 95 would reach register 96, which is out of range. The array holds the
    // four floats of a single register, so the range has to be checked before any data is read.
    EXPECT_EQ(device.SetVertexShaderConstant(95, weights, 2), kInvalidCall);
    const auto& c =
        std::get<call::SetVertexShaderConstant>(device.Calls()[device.FindCalls(CallKind::SetVertexShaderConstant)[0]]);
    EXPECT_EQ(c.reg, 2u);
    ASSERT_EQ(c.data.size(), 4u);
    EXPECT_EQ(c.data[1], 0.75f);
    // Constants are stored flat with four floats to a register, so the second component of
    // register 2 is at 2 * 4 + 1 = 9.
    EXPECT_EQ(device.State().Constants()[2 * 4 + 1], 0.75f);

    // The shader is bound before it is deleted, to show that deletion also clears the binding and
    // leaves no stale handle in the state.
    device.SetVertexShader(handle);
    EXPECT_EQ(device.DeleteVertexShader(handle), kOk);
    EXPECT_EQ(device.Shader(handle), nullptr);
    EXPECT_EQ(device.State().VertexShader(), 0u);
}

}  // namespace
}  // namespace gfx
