/*
 * Loads X files into meshes through a recording device and checks the faces, vertex formats,
 * adjacency and materials that come out. The first test parses a document and hands one named mesh
 * object to the loader, while the others give the loader a path. The last test expects failure for
 * a file that holds only a frame and for a path with no file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SceneTestSupport.h"
#include "platform/graphics/MeshFromX.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/xfile/XFile.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = HELIXMERE_XCORPUS_DIR;

TEST(MeshFromX, CubeGivesFacesAdjacencyAndItsTextureName) {
    xfile::Error error;
    auto document = xfile::Document::Load((kCorpus / "test.x").string(), &error);
    ASSERT_TRUE(document) << error.ToString();
    const xfile::DataObject* mesh = document->FindByName("pCubeShape1");
    ASSERT_NE(mesh, nullptr);
    gfx::RecordingDevice device;
    gfx::LoadedMesh loaded;
    ASSERT_EQ(gfx::LoadMeshFromXof(*mesh, gfx::kMeshSystemMem, &device, &loaded), gfx::kOk);
    // Six sides of two triangles make 12 faces, hence the 36 adjacency entries below.
    EXPECT_EQ(loaded.mesh->GetNumFaces(), 12u);
    // The mask ignores other format bits; the whole-file test below compares the complete format.
    EXPECT_EQ(loaded.mesh->GetFvf() & (gfx::FvfNormal | gfx::FvfTex1), gfx::FvfNormal | gfx::FvfTex1);
    // Three entries per face; every neighbour names the face back.
    ASSERT_EQ(loaded.adjacency.size(), 36u);
    for (uint32_t face = 0; face < 12; ++face) {
        for (uint32_t edge = 0; edge < 3; ++edge) {
            // The entry for face 4, edge 2 is number 14.
            const uint32_t n = loaded.adjacency[face * 3 + edge];
            // An open edge has no face behind it, so the marker must be skipped before it is used
            // as an index.
            if (n == gfx::kNoNeighbour) continue;
            ASSERT_LT(n, 12u);
            const auto* back = &loaded.adjacency[n * 3];
            EXPECT_TRUE(back[0] == face || back[1] == face || back[2] == face);
        }
    }
    ASSERT_EQ(loaded.materials.size(), 1u);
    EXPECT_EQ(loaded.materials[0].textureFilename, ".\\test.png");
    EXPECT_FLOAT_EQ(loaded.materials[0].material.diffuse.r, 0.8f);
}

TEST(MeshFromX, VertexColoursComeThroughAsDiffuse) {
    gfx::RecordingDevice device;
    gfx::LoadedMesh loaded;
    ASSERT_EQ(gfx::LoadMeshFromX((kCorpus / "kwxport_test_cubewithvcolors.x").string(), gfx::kMeshSystemMem, &device,
                                 &loaded),
              gfx::kOk);
    EXPECT_TRUE(loaded.mesh->GetFvf() & gfx::FvfDiffuse);
    EXPECT_EQ(loaded.adjacency.size(), 3u * loaded.mesh->GetNumFaces());
}

TEST(MeshFromX, WholeFileKeepsNormalsAndTextureCoordinates) {
    gfx::RecordingDevice device;
    gfx::LoadedMesh loaded;
    ASSERT_EQ(gfx::LoadMeshFromX((kCorpus / "test_cube_text.x").string(), gfx::kMeshSystemMem, &device, &loaded),
              gfx::kOk);
    EXPECT_EQ(loaded.mesh->GetNumFaces(), 12u);
    EXPECT_EQ(loaded.mesh->GetFvf(), gfx::FvfXyz | gfx::FvfNormal | gfx::FvfTex1);
    ASSERT_EQ(loaded.materials.size(), 1u);
}

TEST(MeshFromX, FileWithoutMeshOrUnreadableFails) {
    scenetest::TempDir dir;
    const std::string empty = dir.Write("frames.x", scenetest::XFile(scenetest::Frame("F", "")));
    gfx::RecordingDevice device;
    gfx::LoadedMesh loaded;
    xfile::Error error;
    EXPECT_EQ(gfx::LoadMeshFromX(empty, gfx::kMeshSystemMem, &device, &loaded, &error), gfx::kFail);
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(gfx::LoadMeshFromX((dir.Path() / "none.x").string(), gfx::kMeshSystemMem, &device, &loaded), gfx::kFail);
    // Both failed calls were given the same result object, and neither may leave a mesh in it.
    EXPECT_FALSE(loaded.mesh);
}

}  // namespace
