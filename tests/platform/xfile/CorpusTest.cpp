// Real files written by other exporters: the sound ones load with the frames, meshes,
// triangles and materials they hold; the broken ones fail with an error.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "XFileTestSupport.h"
#include "support/TempDir.h"

namespace {

using xfile_test::CorpusPath;
using xfile_test::LoadedModel;
using xfile_test::LoadModel;

// Loads real .x files through LoadModel and checks the result against a table of known counts,
// then checks the failure path with damaged and absent files. Each table row becomes one
// parameterized test: its flags are compared with the parsed header, its counts with the totals in
// LoadedModel, and its texture names with those gathered mesh by mesh. Further tests compare files
// with each other, so that the text, binary and compressed forms of one cube agree and the header,
// not the extension, decides the format.
struct CorpusCase {
    const char* file;
    bool binary;
    bool compressed;
    std::size_t frames, meshes, triangles, vertices, materials, animationSets;
    std::vector<std::string> textures;
    // The case prints as its name in test logs.
    friend void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file; }
};

// Counts read from the files themselves: Frame objects, Mesh objects with their nFaces (all
// triangles here) and nVertices (their normals never split a vertex), MeshMaterialList counts.
const CorpusCase kSoundFiles[] = {
    {"test_cube_text.x", false, false, 2, 1, 12, 24, 1, 0, {}},
    {"test_cube_binary.x", true, false, 2, 1, 12, 24, 1, 0, {}},
    {"test_cube_compressed.x", true, true, 2, 1, 12, 24, 1, 0, {}},
    {"fromtruespace_bin32.x", true, false, 1, 1, 6656, 4132, 1, 0, {}},
    {"test.x", false, false, 1, 1, 12, 24, 1, 0, {".\\test.png"}},
    {"TestFormatDetection", false, false, 1, 1, 12, 24, 1, 0, {".\\test.png"}},
    {"kwxport_test_cubewithvcolors.x",
     false,
     false,
     1,
     1,
     12,
     24,
     3,
     0,
     {"C:\\code\\sourceforge\\kwxport\\trunkMerged\\test\\data\\bottom.tga",
      "C:\\code\\sourceforge\\kwxport\\trunkMerged\\test\\data\\top.tga",
      "C:\\code\\sourceforge\\kwxport\\trunkMerged\\test\\data\\updown.tga"}},
    {"anim_test.x", false, false, 4, 1, 840, 1720, 1, 1, {}},
    {"BCN_Epileptic.X", false, false, 57, 3, 5126, 3014, 0, 1, {}},
};

class SoundCorpusFile : public testing::TestWithParam<CorpusCase> {};

TEST_P(SoundCorpusFile, LoadsWithTheCountsItHolds) {
    const CorpusCase& c = GetParam();
    LoadedModel model;
    xfile::Error error;
    // A failed load has to end the test here, because the checks below go through model.doc.
    ASSERT_TRUE(LoadModel(CorpusPath(c.file), &model, &error)) << error.ToString();
    EXPECT_EQ(model.doc->Header().binary, c.binary);
    EXPECT_EQ(model.doc->Header().compressed, c.compressed);
    EXPECT_EQ(model.frames, c.frames);
    EXPECT_EQ(model.meshes.size(), c.meshes);
    EXPECT_EQ(model.triangles, c.triangles);
    EXPECT_EQ(model.vertices, c.vertices);
    EXPECT_EQ(model.materials, c.materials);
    EXPECT_EQ(model.animationSets, c.animationSets);
    // Names are gathered in mesh order, then material order, with repeats kept, so a table row
    // must list its textures in that same order.
    std::vector<std::string> textures;
    for (const xfile::MeshData& mesh : model.meshes) {
        for (const xfile::MaterialData& m : mesh.materials) {
            if (!m.textureFilename.empty()) textures.push_back(m.textureFilename);
        }
        // Every index and attribute stays inside its arrays.
        for (uint32_t i : mesh.indices) ASSERT_LT(i, mesh.VertexCount());
        // Without materials the limit becomes 1, so attribute 0 passes and anything higher fails.
        for (uint32_t a : mesh.attributes) ASSERT_LT(a, std::max<std::size_t>(mesh.materials.size(), 1));
        // Normals and texture coordinates are optional, but once present there is one per
        // converted vertex.
        EXPECT_TRUE(mesh.normals.empty() || mesh.normals.size() == mesh.VertexCount());
        EXPECT_TRUE(mesh.texCoords.empty() || mesh.texCoords.size() == mesh.VertexCount());
    }
    EXPECT_EQ(textures, c.textures);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SoundCorpusFile, testing::ValuesIn(kSoundFiles), [](const auto& info) {
    std::string name = info.param.file;
    // GoogleTest accepts only letters, digits and underscores in a parameter name, so "test.x"
    // becomes "test_x". The results must also stay unique: two files that differ only in
    // punctuation would clash.
    for (char& ch : name) {
        // The cast matters because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

TEST(BrokenCorpusFile, SkinWeightsPastTheVerticesAreRejected) {
    LoadedModel model;
    xfile::Error error;
    EXPECT_FALSE(LoadModel(CorpusPath("malformed_skinweights_oob.x"), &model, &error));
    EXPECT_THAT(error.message, testing::HasSubstr("names vertex 1000000 of 24"));
    // The header takes the first 16 bytes, so the offset has to point into the data after it.
    EXPECT_GT(error.offset, 16u);
}

TEST(BrokenCorpusFile, DamagedCompressedDataFail) {
    xfile::Error error;
    EXPECT_EQ(xfile::Document::Load(CorpusPath("OV_GetNextToken"), &error), nullptr);
    EXPECT_FALSE(error.message.empty());
    // The offset must fall inside the file as stored on disk, whatever size its data would unpack
    // to.
    EXPECT_LT(error.offset, std::filesystem::file_size(CorpusPath("OV_GetNextToken")));
}

TEST(CorpusCube, TextBinaryAndCompressedAgree) {
    std::vector<LoadedModel> models(3);
    // The text file comes first because index 0 is the reference that the other two are compared
    // with.
    const char* files[] = {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"};
    for (int i = 0; i < 3; ++i) {
        xfile::Error error;
        ASSERT_TRUE(LoadModel(CorpusPath(files[i]), &models[i], &error)) << files[i] << ": " << error.ToString();
        // Exactly one mesh is required before meshes[0] is used below.
        ASSERT_EQ(models[i].meshes.size(), 1u);
    }
    const xfile::MeshData& text = models[0].meshes[0];
    EXPECT_EQ(text.name, "Cube");
    EXPECT_EQ(text.materials[0].name, "Material");  // the MeshMaterialList's { Material } reference
    EXPECT_FLOAT_EQ(text.materials[0].power, 96.07843f);
    for (int i = 1; i < 3; ++i) {
        const xfile::MeshData& other = models[i].meshes[0];
        // Geometry is compared exactly, without a tolerance; only the material colours below get
        // one.
        EXPECT_EQ(other.positions, text.positions) << files[i];
        EXPECT_EQ(other.normals, text.normals) << files[i];
        EXPECT_EQ(other.texCoords, text.texCoords) << files[i];
        EXPECT_EQ(other.indices, text.indices) << files[i];
        EXPECT_EQ(other.attributes, text.attributes) << files[i];
        ASSERT_EQ(other.materials.size(), 1u);
        // The exporter wrote the material with fewer digits in text than in binary.
        EXPECT_NEAR(other.materials[0].diffuse.r, text.materials[0].diffuse.r, 1e-6) << files[i];
        EXPECT_EQ(other.materials[0].diffuse.a, text.materials[0].diffuse.a) << files[i];
        EXPECT_NEAR(other.materials[0].specular.g, text.materials[0].specular.g, 1e-6) << files[i];
        EXPECT_EQ(models[i].root.children[0].transform, models[0].root.children[0].transform) << files[i];
    }
}

TEST(TestFormatDetection, FormatComesFromTheHeaderNotTheName) {
    // The same bytes as test.x without an extension, and a binary file under a text-like name.
    LoadedModel plain, noExtension;
    xfile::Error error;
    ASSERT_TRUE(LoadModel(CorpusPath("test.x"), &plain, &error)) << error.ToString();
    ASSERT_TRUE(LoadModel(CorpusPath("TestFormatDetection"), &noExtension, &error)) << error.ToString();
    EXPECT_EQ(noExtension.meshes[0].positions, plain.meshes[0].positions);

    const testsupport::TempDir dir("helixmere-xcorpus");
    ASSERT_TRUE(dir.Made());
    // The copy keeps the binary header but takes a .txt extension, so a reader that trusted the
    // name would pick the wrong format.
    const std::filesystem::path renamed = dir.Path() / "xfile_detection_cube.txt";
    std::filesystem::copy_file(CorpusPath("test_cube_binary.x"), renamed);
    LoadedModel binary;
    const bool loaded = LoadModel(renamed.string(), &binary, &error);
    ASSERT_TRUE(loaded) << error.ToString();
    EXPECT_TRUE(binary.doc->Header().binary);
    EXPECT_EQ(binary.triangles, 12u);
}

TEST(XFileLoad, MissingFileIsAnError) {
    xfile::Error error;
    EXPECT_EQ(xfile::Document::Load(CorpusPath("no_such_file.x"), &error), nullptr);
    // The path spells these words with underscores, so the match can only come from the error text
    // itself.
    EXPECT_THAT(error.ToString(), testing::HasSubstr("no such file"));
}

}  // namespace
