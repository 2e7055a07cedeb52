// The headless device keeps what the game reads back and lets resources be written, while every
// other call succeeds without being kept or checked.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/graphics/HeadlessDevice.h"

namespace gfx {
namespace {

// The offset goes in the fourth row, where row vectors pick it up; the other elements keep
// Matrix's default values.
Matrix Translation(float x, float y, float z) {
    Matrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

TEST(HeadlessDevice, KeepsTransformsBackBufferAndScenes) {
    RecordingDeviceOptions options;
    options.backBufferWidth = 640;
    options.backBufferHeight = 480;
    HeadlessDevice device(options);
    const struct {
        TransformType type;
        Matrix matrix;
    } cases[] = {{TransformType::World, Translation(1, 2, 3)},
                 {TransformType::View, Translation(4, 5, 6)},
                 {TransformType::Projection, Translation(7, 8, 9)}};
    // All three are set before any is read, so a device with one shared slot would return the
    // projection's (7, 8, 9) for the world matrix and fail.
    for (const auto& c : cases) ASSERT_EQ(device.SetTransform(c.type, c.matrix), kOk);
    for (const auto& c : cases) {
        Matrix read;
        ASSERT_EQ(device.GetTransform(c.type, &read), kOk);
        EXPECT_EQ(read, c.matrix) << static_cast<uint32_t>(c.type);
    }
    // A state block being recorded does not change the current transform.
    uint32_t block = 0;
    ASSERT_EQ(device.BeginStateBlock(), kOk);
    EXPECT_EQ(device.SetTransform(TransformType::World, Translation(0, 0, 0)), kOk);
    ASSERT_EQ(device.EndStateBlock(&block), kOk);
    // The variable started at 0, so a nonzero value shows that EndStateBlock wrote a handle.
    EXPECT_NE(block, 0u);
    Matrix world;
    device.GetTransform(TransformType::World, &world);
    EXPECT_EQ(world, cases[0].matrix);

    SurfaceDesc desc;
    ASSERT_EQ(device.GetBackBufferDesc(&desc), kOk);
    EXPECT_EQ(desc.width, 640u);
    EXPECT_EQ(desc.height, 480u);

    // Scenes do not nest. The refused second BeginScene leaves the first one open, which is why
    // the first EndScene below succeeds and only the next is refused.
    EXPECT_EQ(device.BeginScene(), kOk);
    EXPECT_EQ(device.BeginScene(), kInvalidCall);
    // No vertex or index buffer has been set, yet the draw succeeds and is counted as one call
    // with one triangle.
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 1), kOk);
    EXPECT_EQ(device.EndScene(), kOk);
    EXPECT_EQ(device.EndScene(), kInvalidCall);
    EXPECT_EQ(device.Stats().drawCalls, 1u);
    EXPECT_EQ(device.Stats().primitives, 1u);
}

TEST(HeadlessDevice, ResourcesKeepTheirBytesAndBadArgumentsAreRefused) {
    HeadlessDevice device;
    std::shared_ptr<VertexBuffer> vb;
    ASSERT_EQ(device.CreateVertexBuffer(16, 0, FvfXyz, Pool::Managed, &vb), kOk);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), kOk);
    // A lock of offset 0 and size 0 covers the whole buffer, so all 16 bytes may be written.
    std::memset(data, 0xAB, 16);
    ASSERT_EQ(vb->Unlock(), kOk);
    // Now only bytes 4 to 7 are asked for; the fill must have outlived the Unlock for the first of
    // them to read 0xAB.
    ASSERT_EQ(vb->Lock(4, 4, &data, 0), kOk);
    EXPECT_EQ(static_cast<unsigned char*>(data)[0], 0xAB);
    vb->Unlock();

    std::shared_ptr<Texture> texture;
    ASSERT_EQ(device.CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture), kOk);
    LockedRect rect;
    EXPECT_EQ(texture->LockRect(0, &rect, 0), kOk);
    EXPECT_EQ(texture->UnlockRect(0), kOk);

    std::shared_ptr<IndexBuffer> ib;
    // A colour format is no index format, so the buffer is refused although its length is fine.
    EXPECT_EQ(device.CreateIndexBuffer(12, 0, Format::A8R8G8B8, Pool::Managed, &ib), kInvalidCall);
    EXPECT_EQ(device.CreateVertexBuffer(0, 0, 0, Pool::Managed, &vb), kInvalidCall);

    // One stream with a three-float value in register 0; kVsdEnd closes the list, which is passed
    // without a length.
    const uint32_t declaration[] = {VsdStream(0), VsdRegFloat3(0), kVsdEnd};
    uint32_t shader = 0;
    ASSERT_EQ(device.CreateVertexShader(declaration, "", &shader, 0), kOk);
    EXPECT_TRUE(IsShaderHandle(shader));
}

}  // namespace
}  // namespace gfx
