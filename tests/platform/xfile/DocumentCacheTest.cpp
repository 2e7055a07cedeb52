// The process's document cache: one parse per file while the file stays the same, a new one
// when it is replaced or rewritten, failures never kept, and Mesh conversions kept only for
// objects of cached documents.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "XFileTestSupport.h"
#include "platform/xfile/DocumentCache.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTriangle = "xof 0303txt 0032\nMesh Tri { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
constexpr const char* kQuad =  // two triangles sharing an edge: adjacency to check
    "xof 0303txt 0032\nMesh Quad { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 1; 4;0,1,2,3;; }\n";

class DocumentCacheTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) const { return temp_.Write(name, text); }
    static const xfile::DataObject& FirstMesh(const xfile::Document& doc) { return *doc.Objects().front(); }

    testsupport::TempDir temp_{"helixmere-xcache"};
    fs::path dir_ = temp_.Path();
    xfile::DocumentCache cache_;
};

TEST_F(DocumentCacheTest, OneFileIsParsedOnceWhateverItsSpelling) {
    const std::string path = Write("tri.x", kTriangle);
    xfile::Error error;
    const auto first = cache_.Load(path, &error);
    ASSERT_TRUE(first) << error.ToString();
    EXPECT_EQ(cache_.Load(path, &error), first);
    EXPECT_EQ(cache_.Load((dir_ / "." / "tri.x").string(), &error), first);
    const fs::path saved = fs::current_path();
    fs::current_path(dir_);
    EXPECT_EQ(cache_.Load("tri.x", &error), first);
    fs::current_path(saved);
    EXPECT_EQ(cache_.Size(), 1u);
    EXPECT_EQ(first->Objects().front()->Name(), "Tri");
}

TEST_F(DocumentCacheTest, AReplacedOrRewrittenFileIsParsedAgain) {
    const std::string path = Write("model.x", kTriangle);
    xfile::Error error;
    const auto triangle = cache_.Load(path, &error);
    ASSERT_TRUE(triangle);

    Write("model.x", kQuad);  // another size
    const auto quad = cache_.Load(path, &error);
    ASSERT_TRUE(quad);
    EXPECT_NE(quad, triangle);
    EXPECT_EQ(quad->Objects().front()->Name(), "Quad");
    EXPECT_EQ(triangle->Objects().front()->Name(), "Tri");  // a holder keeps its document

    // Same size, other content: told by the modification time.
    std::string same(kQuad);
    same.replace(same.find("Quad"), 4, "Quag");
    Write("model.x", same);
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    const auto renamed = cache_.Load(path, &error);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->Objects().front()->Name(), "Quag");

    // Replaced by another file of the same size and time.
    const std::string other = Write("other.x", kQuad);
    fs::last_write_time(other, fs::last_write_time(path));
    fs::rename(other, path);
    const auto replaced = cache_.Load(path, &error);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->Objects().front()->Name(), "Quad");
    EXPECT_EQ(cache_.Size(), 1u);
}

TEST_F(DocumentCacheTest, FailuresAreReportedLikeTheReaderAndNotKept) {
    const std::string path = (dir_ / "later.x").string();
    xfile::Error cached, direct;
    EXPECT_FALSE(cache_.Load(path, &cached));
    EXPECT_FALSE(xfile::Document::Load(path, &direct));
    EXPECT_EQ(cached.ToString(), direct.ToString());

    Write("later.x", "xof 0303txt 0032\nMesh Broken { 3; 0;0;0;");
    EXPECT_FALSE(cache_.Load(path, &cached));
    EXPECT_FALSE(xfile::Document::Load(path, &direct));
    EXPECT_EQ(cached.ToString(), direct.ToString());
    EXPECT_EQ(cached.offset, direct.offset);

    EXPECT_FALSE(cache_.Load(dir_.string(), &cached));  // a directory
    EXPECT_EQ(cache_.Size(), 0u);

    Write("later.x", kTriangle);
    EXPECT_TRUE(cache_.Load(path, &cached));
    EXPECT_EQ(cache_.Size(), 1u);
}

TEST_F(DocumentCacheTest, ClearForgetsEverythingButHandedOutDocumentsStayValid) {
    const std::string path = Write("tri.x", kTriangle);
    xfile::Error error;
    const auto before = cache_.Load(path, &error);
    const auto mesh = cache_.Convert(FirstMesh(*before), &error);
    cache_.Clear();
    EXPECT_EQ(cache_.Size(), 0u);
    const auto after = cache_.Load(path, &error);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(before->Objects().front()->Name(), "Tri");
    EXPECT_EQ(mesh->data.TriangleCount(), 1u);
    // The old document is no longer the cache's: its objects are converted afresh.
    EXPECT_NE(cache_.Convert(FirstMesh(*before), &error), mesh);
}

TEST_F(DocumentCacheTest, MeshesOfCachedDocumentsAreConvertedOnce) {
    const std::string path = Write("quad.x", kQuad);
    xfile::Error error;
    const auto doc = cache_.Load(path, &error);
    ASSERT_TRUE(doc);
    const auto first = cache_.Convert(FirstMesh(*doc), &error);
    ASSERT_TRUE(first) << error.ToString();
    EXPECT_EQ(cache_.Convert(FirstMesh(*doc), &error), first);

    // What the cache gives is what conversion gives.
    xfile::MeshData direct;
    ASSERT_TRUE(xfile::ConvertMesh(FirstMesh(*doc), &direct, &error));
    EXPECT_EQ(first->data.positions, direct.positions);
    EXPECT_EQ(first->data.indices, direct.indices);
    EXPECT_EQ(first->adjacency, xfile::ComputeAdjacency(direct));
    EXPECT_EQ(first->adjacency[2], 1u);  // the fan's two triangles meet across 2-0

    // A document parsed elsewhere is not the cache's, even with the same text.
    const auto loose = xfile_test::ParseText(kQuad);
    const auto a = cache_.Convert(FirstMesh(*loose), &error);
    const auto b = cache_.Convert(FirstMesh(*loose), &error);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->data.positions, first->data.positions);
}

TEST_F(DocumentCacheTest, AMeshThatDoesNotConvertFailsEveryTimeWithItsReason) {
    const std::string path = Write("bad.x", "xof 0303txt 0032\nMesh Bad { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; }\n");
    xfile::Error error;
    const auto doc = cache_.Load(path, &error);
    ASSERT_TRUE(doc) << error.ToString();
    xfile::Error cached, direct;
    xfile::MeshData data;
    EXPECT_FALSE(xfile::ConvertMesh(FirstMesh(*doc), &data, &direct));
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(cache_.Convert(FirstMesh(*doc), &cached));
        EXPECT_EQ(cached.ToString(), direct.ToString());
    }
}

}  // namespace
