// Mesh conversion and the frame tree: fans, normal splits, attributes, materials with inline
// or referenced Material objects, vertex colours, adjacency, and the checks that reject
// inconsistent data.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "XFileTestSupport.h"
#include "platform/xfile/AnimationData.h"

namespace {

using testing::ElementsAre;
using xfile_test::ParseText;

// A unit square (one quad) and a triangle beside it; the quad's corners 1 and 2 are shared.
constexpr const char* kQuadAndTriangle = R"(xof 0303txt 0032
Material Red { 1.0;0.0;0.0;0.5;; 8.0; 0.1;0.2;0.3;; 0.4;0.5;0.6;; TextureFilename { "red.bmp"; } }
Mesh Shape {
  5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 2;0;0;;
  2; 4;0,1,2,3;, 3;1,4,2;;
  MeshNormals { 2; 0;0;1;, 0;0;-1;; 2; 4;0,0,0,0;, 3;1,1,1;; }
  MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0;1;, 2;0;; }
  MeshVertexColors { 1; 4; 0.1;0.2;0.3;0.4;;; }
  MeshMaterialList { 2; 2; 1, 0;; { Red } Material Plain { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
}
)";

// Converts the Mesh objects found at the top level of the text and skips other objects there, such
// as the Material. A Mesh nested in a Frame would not be reached. Failures are recorded with
// EXPECT because GoogleTest's fatal assertions need a function that returns void.
xfile::MeshData Convert(const char* text) {
    auto doc = ParseText(text);
    EXPECT_TRUE(doc);
    xfile::MeshData mesh;
    xfile::Error error;
    for (const xfile::DataObject* o : doc->Objects()) {
        if (o->IsType("Mesh")) {
            EXPECT_TRUE(xfile::ConvertMesh(*o, &mesh, &error)) << error.ToString();
        }
    }
    return mesh;
}

TEST(MeshData, PolygonsBecomeFansAndDifferingNormalsSplitVertices) {
    const xfile::MeshData mesh = Convert(kQuadAndTriangle);
    EXPECT_EQ(mesh.name, "Shape");
    // The quad as (0,1,2) (0,2,3); the triangle's corners 1 and 2 carry another normal, so they
    // are copies 5 and 6 of vertices 1 and 2.
    EXPECT_THAT(mesh.indices, ElementsAre(0, 1, 2, 0, 2, 3, 5, 4, 6));
    // The material list gives the quad 1 and the triangle 0; both triangles of the quad's fan take
    // the quad's index, hence 1, 1, 0.
    EXPECT_THAT(mesh.attributes, ElementsAre(1, 1, 0));
    // Five vertices from the file plus two copies. The elements are indexed below, so a wrong
    // count stops the test.
    ASSERT_EQ(mesh.VertexCount(), 7u);
    // Each entry names the file vertex that the converted one came from; the copies 5 and 6 lead
    // back to 1 and 2.
    EXPECT_THAT(mesh.sourceVertex, ElementsAre(0, 1, 2, 3, 4, 1, 2));
    EXPECT_EQ(mesh.positions[5], (xfile::Float3{1, 0, 0}));
    EXPECT_EQ(mesh.normals[1], (xfile::Float3{0, 0, 1}));
    EXPECT_EQ(mesh.normals[5], (xfile::Float3{0, 0, -1}));
    // Only the triangle uses vertex 4, so it takes the triangle's normal in place and needs no
    // copy.
    EXPECT_EQ(mesh.normals[4], (xfile::Float3{0, 0, -1}));
    // A copy carries the other data of its origin along: vertex 6 has the coordinates of vertex 2.
    EXPECT_EQ(mesh.texCoords[6], (xfile::Float2{1, 1}));
    EXPECT_EQ(mesh.colors[4], (xfile::ColorRgba{0.1f, 0.2f, 0.3f, 0.4f}));
    // The colour list holds an entry for vertex 4 alone; the vertices it leaves out become opaque
    // white.
    EXPECT_EQ(mesh.colors[0], (xfile::ColorRgba{1, 1, 1, 1}));
}

TEST(MeshData, MaterialsComeInlineOrByReference) {
    const xfile::MeshData mesh = Convert(kQuadAndTriangle);
    // The order follows the list in the mesh: first the reference to the top-level Red, then the
    // inline Plain.
    ASSERT_EQ(mesh.materials.size(), 2u);
    const xfile::MaterialData& red = mesh.materials[0];
    EXPECT_EQ(red.name, "Red");
    EXPECT_EQ(red.diffuse, (xfile::ColorRgba{1, 0, 0, 0.5f}));
    EXPECT_EQ(red.power, 8.0f);
    EXPECT_EQ(red.specular, (xfile::ColorRgb{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(red.emissive, (xfile::ColorRgb{0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(red.textureFilename, "red.bmp");
    EXPECT_EQ(mesh.materials[1].name, "Plain");
    EXPECT_EQ(mesh.materials[1].textureFilename, "");
}

TEST(MeshData, AShortMaterialListRepeatsItsLastIndex) {
    const xfile::MeshData mesh = Convert(R"(xof 0303txt 0032
Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 3; 3;0,1,2;, 3;0,2,3;, 3;0,1,3;;
  MeshMaterialList { 2; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } Material { 0;0;0;1;; 0; 0;0;0;; 0;0;0;; } } }
)");
    // The list declares one index, 1, for three faces, so faces 1 and 2 repeat it.
    EXPECT_THAT(mesh.attributes, ElementsAre(1, 1, 1));
    EXPECT_TRUE(mesh.normals.empty());
    // With no normals in the file nothing forces a split, and the vertex count stays at four.
    EXPECT_EQ(mesh.VertexCount(), 4u);
}

// Faces with fewer than three corners make no triangle; a face list whose only face has no
// corners leaves nothing to copy corners into, and converts all the same.
TEST(MeshData, FacesWithoutCornersMakeNoTriangles) {
    const xfile::MeshData empty = Convert("xof 0303txt 0032\nMesh Empty { 1; 0;0;0;; 1; 0;;; }");
    // The vertex is kept although no triangle uses it.
    EXPECT_EQ(empty.VertexCount(), 1u);
    EXPECT_TRUE(empty.indices.empty());
    const xfile::MeshData mixed =
        Convert("xof 0303txt 0032\nMesh Mixed { 3; 0;0;0;, 1;0;0;, 0;1;0;; 3; 0;, 2;0,1;, 3;0,1,2;; }");
    // The faces with no corners and with two corners drop out, and the third gives the only
    // triangle.
    EXPECT_THAT(mixed.indices, ElementsAre(0, 1, 2));
}

TEST(MeshData, AdjacencyFollowsSharedEdgesAcrossSplits) {
    // Slot 3 * t + e of the result stands for the edge from corner e of triangle t to the next
    // corner. Triangle 2 is (5,4,6), and its last edge 6-5 is 2-1 by origin, the reverse of
    // triangle 0's edge 1-2; so slot 8 holds 0 and slot 1 holds 2.
    const xfile::MeshData mesh = Convert(kQuadAndTriangle);
    // Triangle 0 (0,1,2) meets 1 across 2-0 and the triangle 2 across 1-2 (split vertices
    // count as their origin); triangle 1 (0,2,3) meets 0 across 0-2.
    EXPECT_THAT(xfile::ComputeAdjacency(mesh),
                ElementsAre(xfile::kNoNeighbour, 2, 1, 0, xfile::kNoNeighbour, xfile::kNoNeighbour, xfile::kNoNeighbour,
                            xfile::kNoNeighbour, 0));
}

// Neighbours by a map of directed edges: the first triangle (in file order) that holds the
// reverse edge, unless that is the triangle itself.
std::vector<uint32_t> AdjacencyByEdgeMap(const xfile::MeshData& mesh) {
    // A vertex beyond the end of sourceVertex counts as its own origin, so an empty table means
    // that no vertex was split.
    auto source = [&](uint32_t v) { return v < mesh.sourceVertex.size() ? mesh.sourceVertex[v] : v; };
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> first;
    const std::size_t triangles = mesh.indices.size() / 3;
    for (std::size_t slot = 0; slot < triangles * 3; ++slot) {
        const std::size_t t = slot / 3, e = slot % 3;
        // emplace leaves an existing entry alone, so the lowest triangle number stays for a
        // repeated edge.
        first.emplace(std::pair{source(mesh.indices[t * 3 + e]), source(mesh.indices[t * 3 + (e + 1) % 3])},
                      static_cast<uint32_t>(t));
    }
    std::vector<uint32_t> out(triangles * 3, xfile::kNoNeighbour);
    for (std::size_t slot = 0; slot < triangles * 3; ++slot) {
        const std::size_t t = slot / 3, e = slot % 3;
        // Neighbours with the same winding run along a shared edge in opposite directions: the
        // edge 1-2 looks for 2-1.
        auto it = first.find({source(mesh.indices[t * 3 + (e + 1) % 3]), source(mesh.indices[t * 3 + e])});
        // If the first holder is the triangle itself, the slot stays empty even when a later
        // triangle has that edge too. A degenerate (0,1,0) holds both 0-1 and 1-0 and can meet
        // itself this way.
        if (it != first.end() && it->second != t) out[slot] = it->second;
    }
    return out;
}

TEST(MeshData, AdjacencyOfCrowdedMeshesTakesTheFirstTriangleOfAnEdge) {
    // Few vertices for many triangles: repeated edges, both windings, degenerate triangles,
    // split vertices with and without an origin.
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        xfile::MeshData mesh;
        // 3 to 10 vertices for 1 to 40 triangles: the largest rounds draw 120 directed edges from
        // at most 100 pairs, so repeats are certain there.
        const uint32_t vertices = 3 + rng() % 8;
        const uint32_t triangles = 1 + rng() % 40;
        for (uint32_t i = 0; i < triangles * 3; ++i) mesh.indices.push_back(rng() % vertices);
        // Anything from no entries to one per vertex, which covers an empty, a partial and a full
        // table.
        const uint32_t sources = rng() % (vertices + 1);
        // About half the entries name the vertex itself. The others may name a vertex that has a
        // different origin of its own; the lookup takes one step and does not follow such chains.
        for (uint32_t v = 0; v < sources; ++v) mesh.sourceVertex.push_back(rng() % 2 ? v : rng() % vertices);
        ASSERT_EQ(xfile::ComputeAdjacency(mesh), AdjacencyByEdgeMap(mesh)) << "round " << round;
    }
}

// One faulty mesh: a label for failure logs, the text placed between the braces of the Mesh, and a
// part of the error message it must produce.
struct BadMesh {
    const char* what;
    const char* body;
    const char* message;
};

TEST(MeshData, InconsistentMeshesAreRejected) {
    // Each body is a three-vertex mesh with one fault. Several use the first value out of range,
    // such as face index 3 with 3 vertices, to pin the limit exactly.
    const BadMesh cases[] = {
        {"face index past the vertices", "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;;", "face index 3 past 3 vertices"},
        {"normal index past the normals",
         "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; }",
         "normal index 1 past 1 normals"},
        {"face normals for other faces",
         "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; }",
         "2 face normals for 1 faces"},
        {"texture coordinates short", "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; }",
         "2 texture coordinates for 3 vertices"},
        {"material index past the list",
         "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }",
         "material index 1 past 1 materials"},
        {"fewer materials than declared", "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 2; 1; 0;; }",
         "declares 2 materials but holds 0"},
        {"skin weight past the vertices",
         "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; SkinWeights { \"bone\"; 1; 7; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }",
         "names vertex 7 of 3"},
    };
    for (const BadMesh& c : cases) {
        auto doc = ParseText(std::string("xof 0303txt 0032\nMesh Broken { ") + c.body + " }");
        // The text itself must parse; the inconsistency is for ConvertMesh to find.
        ASSERT_TRUE(doc) << c.what;
        xfile::MeshData mesh;
        xfile::Error error;
        EXPECT_FALSE(xfile::ConvertMesh(*doc->Objects()[0], &mesh, &error)) << c.what;
        EXPECT_THAT(error.message, testing::HasSubstr(c.message)) << c.what;
    }
}

TEST(FrameTree, FramesKeepFileOrderWithTheirMatricesAndMeshes) {
    auto doc = ParseText(R"(xof 0303txt 0032
Mesh Loose { 0;; 0;; }
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1;; }
  Frame A { Mesh MA { 0;; 0;; } }
  { A }
  Frame B { Frame C { } }
}
)");
    ASSERT_TRUE(doc);
    xfile::FrameNode root;
    xfile::Error error;
    ASSERT_TRUE(xfile::BuildFrameTree(*doc, &root, &error)) << error.ToString();
    // The root node stands for the document, not for a Frame: it holds the meshes outside any
    // frame, and the top-level frames are its children.
    ASSERT_EQ(root.meshes.size(), 1u);
    EXPECT_EQ(root.meshes[0]->Name(), "Loose");
    ASSERT_EQ(root.children.size(), 1u);
    const xfile::FrameNode& r = root.children[0];
    // The fourth row of the matrix, 5,6,7,1, starts at index 12.
    EXPECT_EQ(r.transform[12], 5.0f);
    EXPECT_EQ(r.transform[14], 7.0f);
    ASSERT_EQ(r.children.size(), 2u);  // the reference to A is not a child frame
    EXPECT_EQ(r.children[0].name, "A");
    EXPECT_EQ(r.children[0].meshes[0]->Name(), "MA");
    // A frame without a FrameTransformMatrix gets the identity.
    EXPECT_EQ(r.children[0].transform, xfile::kIdentityMatrix);
    EXPECT_EQ(r.children[1].children[0].name, "C");
    // Root, A, B and C are counted; the document's own node and the reference to A are not.
    EXPECT_EQ(xfile::CountFrames(root), 4u);
}

}  // namespace

namespace {

TEST(AnimationKey, KeysKeepTheirTimesAndValues) {
    auto doc = xfile_test::ParseText(R"(xof 0303txt 0032
AnimationSet Walk { Animation { { Hip } AnimationKey { 0; 2; 0; 4; 1,0,0,0;;, 10; 4; 0,1,0,0;;; } } }
Frame Hip { }
)");
    ASSERT_TRUE(doc);
    const xfile::DataObject& animation = *doc->Objects()[0]->Children()[0].object;
    // Hip is defined after the set that names it, so the reference has to be resolved across the
    // whole document. It keeps its place as the first child, before the key.
    EXPECT_EQ(animation.Children()[0].object, doc->FindByName("Hip"));
    xfile::AnimationKeyData keys;
    xfile::Error error;
    ASSERT_TRUE(xfile::ReadAnimationKey(*animation.Children()[1].object, &keys, &error)) << error.ToString();
    // The key's numbers start with the type, 0, and the number of keys, 2.
    EXPECT_EQ(keys.keyType, 0u);
    ASSERT_EQ(keys.keys.size(), 2u);
    EXPECT_EQ(keys.keys[1].time, 10u);
    // The 4 before each group is the count of its values and is not one of them.
    EXPECT_THAT(keys.keys[1].values, testing::ElementsAre(0, 1, 0, 0));
}

}  // namespace
