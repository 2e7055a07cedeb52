/*
 * Loads real .x files from a corpus directory through CSceneFile and checks the frames, meshes,
 * materials and textures that result, and the draws that Render records. Describe turns a frame
 * tree into a short string, so one comparison covers names, nesting and triangle counts. Damaged
 * files are included to fix what Create rejects as a whole and what it merely leaves out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/RecordingDevice.h"
#include "platform/xfile/XFile.h"
#include "scene/SceneFile.h"

namespace fs = std::filesystem;

namespace {

// The build must define this macro as a string holding the corpus directory.
const fs::path kCorpus = HELIXMERE_XCORPUS_DIR;

// The frame tree as "name(children...)" with "+N" for a mesh of N triangles.
std::string Describe(const CSceneFrame* frame) {
    // Siblings are handled by the loop and children by recursion, so a null frame gives an empty
    // string.
    std::string out;
    for (; frame != nullptr; frame = frame->next.get()) {
        out += frame->name;
        if (frame->mesh) {
            // A mesh without a device copy counts as 0 triangles, which is how a rejected mesh
            // shows up as "+0".
            const auto& mesh = frame->mesh->deviceMesh;
            out += "+" + std::to_string(mesh ? mesh->GetNumFaces() : 0);
        }
        if (frame->child) out += "(" + Describe(frame->child.get()) + ")";
        if (frame->next) out += " ";
    }
    return out;
}

TEST(SceneFileCorpus, TheCubeLoadsAlikeFromTextBinaryAndCompressedFiles) {
    for (const char* name : {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"}) {
        gfx::RecordingDevice device;
        CSceneFile scene;
        ASSERT_EQ(scene.Create(&device, (kCorpus / name).c_str()), gfx::kOk) << name;
        // The cube has 6 sides of 2 triangles each, hence 12, whichever encoding the file uses.
        EXPECT_EQ(Describe(scene.child.get()), "Root(Cube+12)") << name;
        const CSceneMesh& mesh = *scene.child->child->mesh;
        ASSERT_EQ(mesh.materialCount, 1u) << name;
        EXPECT_NEAR(mesh.materials[0].diffuse.r, 0.639216f, 1e-5) << name;
        EXPECT_EQ(mesh.materials[0].ambient, mesh.materials[0].diffuse) << name;
        device.ClearCalls();
        scene.Render(&device, nullptr);
        EXPECT_EQ(device.CountCalls(gfx::CallKind::DrawIndexedPrimitive), 1u) << name;
    }
}

TEST(SceneFileCorpus, TexturesAreFoundFromTheWorkingDirectoryWithTheLoadOptions) {
    // The working directory belongs to the whole process. The destructor puts it back even when an
    // ASSERT leaves the test early, so later tests are not affected.
    struct CwdGuard {
        fs::path old = fs::current_path();
        ~CwdGuard() { fs::current_path(old); }
    } guard;
    fs::current_path(kCorpus);
    for (const char* name : {"test.x", "TestFormatDetection"}) {
        gfx::RecordingDevice device;
        CSceneFile scene;
        ASSERT_EQ(scene.Create(&device, name), gfx::kOk) << name;
        EXPECT_EQ(Describe(scene.child.get()), "pCube1+12") << name;
        const CSceneMesh& mesh = *scene.child->mesh;
        ASSERT_EQ(mesh.materialCount, 1u);
        ASSERT_TRUE(mesh.textures[0]) << name;
        bool found = false;
        // The texture is created during Create, so the calls must be searched before ClearCalls
        // wipes them.
        for (const gfx::DeviceCall& c : device.Calls()) {
            if (const auto* t = std::get_if<gfx::call::CreateTexture>(&c)) {
                found = true;
                EXPECT_EQ(t->format, gfx::Format::A8R3G3B2);
                EXPECT_EQ(t->pool, gfx::Pool::Managed);
                EXPECT_GT(t->levels, 1u);  // a full chain
            }
        }
        EXPECT_TRUE(found);
        device.ClearCalls();
        scene.Render(&device, nullptr);
        const auto& draws = device.Calls();
        // Each recorded draw overwrites this flag, so the last one decides; it stays false if
        // nothing is drawn.
        bool textured = false;
        for (const gfx::DeviceCall& c : draws) {
            if (const auto* d = std::get_if<gfx::call::DrawIndexedPrimitive>(&c))
                textured = d->state.texture0 == mesh.textures[0].get();
        }
        EXPECT_TRUE(textured);
    }
}

TEST(SceneFileCorpus, MissingTextureLeavesTheSubsetUntextured) {
    // From another directory the texture beside test.x is not found.
    gfx::RecordingDevice device;
    CSceneFile scene;
    ASSERT_EQ(scene.Create(&device, (kCorpus / "test.x").c_str()), gfx::kOk);
    ASSERT_EQ(scene.child->mesh->materialCount, 1u);
    // The material is kept and Create still succeeds; just the texture pointer stays null.
    EXPECT_FALSE(scene.child->mesh->textures[0]);
}

TEST(SceneFileCorpus, BonesWithMeshesAndVertexColours) {
    gfx::RecordingDevice device;
    CSceneFile bones;
    ASSERT_EQ(bones.Create(&device, (kCorpus / "BCN_Epileptic.X").c_str()), gfx::kOk);
    int meshes = 0;
    // A depth-first walk with its own stack. Child and sibling pointers are pushed unchecked, and
    // the null ones are dropped after popping.
    std::vector<const CSceneFrame*> stack = {bones.child.get()};
    while (!stack.empty()) {
        const CSceneFrame* f = stack.back();
        stack.pop_back();
        if (!f) continue;
        if (f->mesh) {
            ++meshes;
            EXPECT_TRUE(f->mesh->deviceMesh) << f->name;
            EXPECT_EQ(f->mesh->materialCount, 1u);  // no material list: one default subset
        }
        stack.push_back(f->child.get());
        stack.push_back(f->next.get());
    }
    EXPECT_EQ(meshes, 3);

    CSceneFile colours;
    ASSERT_EQ(colours.Create(&device, (kCorpus / "kwxport_test_cubewithvcolors.x").c_str()), gfx::kOk);
    ASSERT_TRUE(colours.child);
}

TEST(SceneFileCorpus, BrokenFilesFailOrLoadOnlyWhatIsSound) {
    gfx::RecordingDevice device;
    // Skin weights past the vertex array: the mesh is rejected, its frame stays, nothing is drawn.
    CSceneFile skinned;
    // A bad mesh does not fail the whole file: Create reports success and the frame tree can still
    // be used.
    ASSERT_EQ(skinned.Create(&device, (kCorpus / "malformed_skinweights_oob.x").c_str()), gfx::kOk);
    EXPECT_EQ(Describe(skinned.child.get()), "Root(Cube+0)");
    device.ClearCalls();
    skinned.Render(&device, nullptr);
    EXPECT_EQ(device.CountCalls(gfx::CallKind::DrawIndexedPrimitive), 0u);

    CSceneFile damaged;
    // The optional last argument of Create receives the reader's error, which the earlier calls do
    // without.
    xfile::Error error;
    // Damaged compressed data: the file fails with the reader's message and no frames.
    EXPECT_EQ(damaged.Create(&device, (kCorpus / "OV_GetNextToken").c_str(), &error), gfx::kFail);
    EXPECT_FALSE(error.message.empty());
    EXPECT_FALSE(damaged.child);
}

}  // namespace
