/*
 * Follows a CSceneMesh through its life on a recording device. Create reads a generated .x file
 * into a system copy and a material list, RestoreVolatile adds the device copy that Render needs,
 * and ReleaseVolatile and Destroy take the two copies away again. The fixtures give each triangle
 * a material with its own red value, so the reds of the recorded draws tell which subsets were
 * drawn and in what order.
 */
#include <gmock/gmock.h>
#include <cmath>
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "platform/graphics/RecordingDevice.h"
#include "scene/SceneMesh.h"

using scenetest::Frame;
using scenetest::Translation;
using scenetest::TriangleMesh;
using scenetest::XFile;
using ::testing::ElementsAre;

namespace {

TEST(SceneMesh, CreateFromFileMergesEveryMeshSortedAndDrawsAfterRestore) {
    scenetest::TempDir dir;
    // Two materials in frame A and one in frame B must merge into 3 materials, 3 faces and 3
    // attribute entries.
    const std::string file = dir.Write(
        "key.x", XFile(Frame("A", Translation(5, 0, 0) + TriangleMesh("a", {{0.1f, 0, 0, 1}, {0.2f, 0, 0, 1}})) +
                       Frame("B", TriangleMesh("b", {{0.3f, 0, 0, 1}}))));
    gfx::RecordingDevice device;
    CSceneMesh mesh("key");
    ASSERT_EQ(mesh.Create(&device, file.c_str()), gfx::kOk);
    EXPECT_TRUE(mesh.systemMesh);
    EXPECT_FALSE(mesh.deviceMesh);
    ASSERT_EQ(mesh.materialCount, 3u);
    EXPECT_EQ(mesh.systemMesh->GetNumFaces(), 3u);
    uint32_t entries = 0;
    // With a null table the call just reports the number of entries.
    mesh.systemMesh->GetAttributeTable(nullptr, &entries);
    EXPECT_EQ(entries, 3u);
    // Drawing uses the device copy, which does not exist before RestoreVolatile.
    EXPECT_EQ(mesh.Render(&device, true, true), gfx::kFail);

    // The frame matrix places the first mesh's vertices.
    void* data = nullptr;
    ASSERT_EQ(mesh.systemMesh->LockVertexBuffer(gfx::LockReadOnly, &data), gfx::kOk);
    // The buffer starts with the x of vertex 0: 0 in the file plus 5 from frame A's translation.
    EXPECT_FLOAT_EQ(static_cast<const float*>(data)[0], 5.0f);
    mesh.systemMesh->UnlockVertexBuffer();

    ASSERT_EQ(mesh.RestoreVolatile(&device), gfx::kOk);
    device.ClearCalls();
    EXPECT_EQ(mesh.Render(&device, true, false), gfx::kOk);
    EXPECT_THAT(scenetest::DrawnReds(device), ElementsAre(0.1f, 0.2f, 0.3f));

    mesh.ReleaseVolatile();
    EXPECT_FALSE(mesh.deviceMesh);
    mesh.Destroy();
    EXPECT_EQ(mesh.materialCount, 0u);
    EXPECT_FALSE(mesh.systemMesh);
    // Destroy dropped the system copy, so there is nothing left to build a device copy from.
    EXPECT_EQ(mesh.RestoreVolatile(&device), gfx::kFail);
}

TEST(SceneMesh, SetVertexFormatClonesAndComputesNormals) {
    scenetest::TempDir dir;
    const std::string file = dir.Write("key.x", XFile(Frame("A", TriangleMesh("a", {{0.1f, 0, 0, 1}}))));
    gfx::RecordingDevice device;
    CSceneMesh mesh("key");
    ASSERT_EQ(mesh.Create(&device, file.c_str()), gfx::kOk);
    ASSERT_EQ(mesh.SetVertexFormat(&device, gfx::FvfXyz | gfx::FvfNormal | gfx::FvfDiffuse), gfx::kOk);
    // 0x52 is position 0x02, normal 0x10 and diffuse 0x40 combined.
    EXPECT_EQ(mesh.systemMesh->GetFvf(), 0x52u);
    EXPECT_FALSE(mesh.deviceMesh);
    void* data = nullptr;
    ASSERT_EQ(mesh.systemMesh->LockVertexBuffer(gfx::LockReadOnly, &data), gfx::kOk);
    // Floats 0 to 2 are the position and 3 to 5 the normal, so v[4] is the normal's y.
    const float* v = static_cast<const float*>(data);
    // The triangle lies in the y = 0 plane: its normal is +-y.
    EXPECT_FLOAT_EQ(std::abs(v[4]), 1.0f);
    mesh.systemMesh->UnlockVertexBuffer();
}

TEST(SceneMesh, MissingFileIsAFailure) {
    gfx::RecordingDevice device;
    CSceneMesh mesh("none");
    EXPECT_TRUE(gfx::Failed(mesh.Create(&device, "/nonexistent/none.x")));
    EXPECT_EQ(mesh.materialCount, 0u);
}

}  // namespace
