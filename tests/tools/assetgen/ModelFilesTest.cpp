// Every model loads with the project's own reader, faces the camera the way the device culls,
// fits its hit box, and the animated parts and key-mesh sets are what the boss needs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "tests/tools/assetgen/AssetFiles.h"
#include "platform/xfile/FrameTree.h"
#include "platform/xfile/MeshData.h"
#include "platform/xfile/XFile.h"

using namespace assetgen_test;

namespace {

// Loads the model files through the xfile reader and checks their structure, winding, size, key
// shapes and animation. Load parses a file and builds its frame tree, CollectMeshes flattens that
// tree into a list of mesh objects, and Convert turns one of them into plain arrays the tests can
// measure. The animation test also walks the document's raw objects to gather Tracks, which Sample
// then reads at a given time. The tests keep the Loaded alive while they use the bare mesh
// pointers taken from its tree.
struct Loaded {
    std::unique_ptr<xfile::Document> doc;
    xfile::FrameNode root;
    std::string error;
};

// Both failures end up in error, so callers test that alone. If the document does not load, doc is
// null and root stays empty; if only the tree fails, doc is still set.
Loaded Load(const std::string& name) {
    Loaded l;
    xfile::Error e;
    l.doc = xfile::Document::Load(SourceDir() + "/data/" + name, &e);
    if (!l.doc) {
        l.error = e.ToString();
        return l;
    }
    if (!xfile::BuildFrameTree(*l.doc, &l.root, &e)) l.error = e.ToString();
    return l;
}

// Depth first, with a frame's own meshes ahead of its children's. It appends to out without
// clearing it and drops the frame transforms, so callers see vertices in mesh space.
void CollectMeshes(const xfile::FrameNode& n, std::vector<const xfile::DataObject*>* out) {
    for (const auto* m : n.meshes) out->push_back(m);
    for (const auto& c : n.children) CollectMeshes(c, out);
}

// ASSERT cannot be used in a function that returns a value, so a failed conversion is recorded and
// the caller carries on with whatever d holds.
xfile::MeshData Convert(const xfile::DataObject& m) {
    xfile::MeshData d;
    xfile::Error e;
    EXPECT_TRUE(xfile::ConvertMesh(m, &d, &e)) << e.ToString();
    return d;
}

std::array<float, 3> Sub(xfile::Float3 a, xfile::Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

TEST(ModelFiles, LoadWithOneMeshPerFrameAndNoMeshOutsideAFrame) {
    for (const std::string& name : RequiredModels()) {
        SCOPED_TRACE(name);
        Loaded l = Load(name);
        ASSERT_EQ(l.error, "");
        EXPECT_TRUE(l.root.meshes.empty()) << "a top-level mesh is never drawn";
        std::vector<const xfile::DataObject*> meshes;
        CollectMeshes(l.root, &meshes);
        ASSERT_FALSE(meshes.empty());
        // Held in a std::function, captured by reference, so that the lambda can call itself for
        // the children.
        std::function<void(const xfile::FrameNode&)> oneEach = [&](const xfile::FrameNode& n) {
            // A frame without a mesh is allowed, for one that only groups or moves others.
            EXPECT_LE(n.meshes.size(), 1u) << n.name;
            for (const auto& c : n.children) oneEach(c);
        };
        oneEach(l.root);
        for (const auto* m : meshes) {
            xfile::MeshData d = Convert(*m);
            EXPECT_GT(d.TriangleCount(), 0u);
            EXPECT_FALSE(d.materials.empty());
            EXPECT_LT(d.VertexCount(), 65536u) << "16-bit indices";
        }
    }
}

// The device culls counter-clockwise triangles: every triangle must be clockwise seen from
// the side its normals face, or it vanishes in the game.
TEST(ModelFiles, EveryTriangleIsWoundClockwiseTowardItsNormals) {
    for (const std::string& name : RequiredModels()) {
        SCOPED_TRACE(name);
        Loaded l = Load(name);
        ASSERT_EQ(l.error, "");
        std::vector<const xfile::DataObject*> meshes;
        CollectMeshes(l.root, &meshes);
        for (const auto* m : meshes) {
            xfile::MeshData d = Convert(*m);
            // The loop below looks up normals with the position indices, so there must be one
            // normal per vertex.
            ASSERT_EQ(d.normals.size(), d.positions.size());
            int wrong = 0;
            for (size_t t = 0; t < d.TriangleCount(); ++t) {
                const auto& p = d.positions;
                uint32_t a = d.indices[3 * t], b = d.indices[3 * t + 1], c = d.indices[3 * t + 2];
                auto u = Sub(p[b], p[a]), v = Sub(p[c], p[a]);
                // Cross product of the two edges from a. In left-handed axes it points to the side
                // from which a, b, c run clockwise: a = (0,0,0), b = (0,0,1), c = (1,0,0) gives
                // (0,1,0), and from above the corners are clockwise.
                std::array<float, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                          u[0] * v[1] - u[1] * v[0]};
                float area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // The length is twice the triangle's area. A triangle squeezed to almost nothing
                // has no reliable direction, so it is left out.
                if (area < 1e-7f) continue;
                xfile::Float3 s{d.normals[a].x + d.normals[b].x + d.normals[c].x,
                                d.normals[a].y + d.normals[b].y + d.normals[c].y,
                                d.normals[a].z + d.normals[b].z + d.normals[c].z};
                // Only the sign matters, so the summed corner normals need no scaling. Zero counts
                // as wrong too, which catches normals that lie in the triangle's plane or cancel
                // out.
                if (n[0] * s.x + n[1] * s.y + n[2] * s.z <= 0) ++wrong;
            }
            EXPECT_EQ(wrong, 0) << "triangles wound against their normals";
        }
    }
}

// Sizes on the play plane (x by z) against the hit boxes the stage gives these objects.
TEST(ModelFiles, ObjectsRoughlyFillTheirHitBoxes) {
    struct Case {
        const char* file;
        float width, depth;  // hit box
    };
    const Case cases[] = {{"E001.x", 2, 2},      {"E002.x", 2, 2},       {"E003.x", 2, 2},    {"E004.x", 2, 2},
                          {"E005.x", 1.5, 1.5},  {"E011.x", 2, 2},       {"E013.x", 2, 2},    {"ET001.x", 1.5, 1.5},
                          {"E0016.x", 2, 2},     {"E0015_1.x", 2, 2},    {"E0015_3.x", 2, 2}, {"E0015_2.x", 1.5, 1},
                          {"E0015_4.x", 1.5, 1}, {"T001.x", 1, 1},       {"T002.x", 1, 1.5},  {"BS001.x", 2, 2},
                          {"tyubox.x", 2, 2},    {"E001_2.x", 7.5, 7.5}, {"E201.x", 9, 7},    {"ude.x", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Loaded l = Load(c.file);
        ASSERT_EQ(l.error, "");
        std::vector<const xfile::DataObject*> meshes;
        CollectMeshes(l.root, &meshes);
        // With a single mesh, the extent measured below is that of the whole model.
        ASSERT_EQ(meshes.size(), 1u);
        xfile::MeshData d = Convert(*meshes[0]);
        // The limits start inside out so that the first vertex sets all four.
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (const auto& p : d.positions) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            z0 = std::min(z0, p.z);
            z1 = std::max(z1, p.z);
        }
        // Only the spans are compared, not where the model is centred. A hit box 2 wide accepts
        // 1.2 to 2.4, and one 1.5 wide accepts 0.9 to 1.8.
        EXPECT_GE(x1 - x0, c.width * 0.6f);
        EXPECT_LE(x1 - x0, c.width * 1.2f);
        EXPECT_GE(z1 - z0, c.depth * 0.6f);
        EXPECT_LE(z1 - z0, c.depth * 1.2f);
    }
}

TEST(KeyMeshes, EachSetSharesOneTopologyWithDifferentShapes) {
    for (const char* prefix : {"E118_", "E119_", "E200_"}) {
        SCOPED_TRACE(prefix);
        std::vector<xfile::MeshData> keys;
        for (const char* k : {"01.x", "02.x", "03.x"}) {
            Loaded l = Load(std::string(prefix) + k);
            ASSERT_EQ(l.error, "");
            std::vector<const xfile::DataObject*> meshes;
            CollectMeshes(l.root, &meshes);
            ASSERT_EQ(meshes.size(), 1u);
            // The converted mesh is what outlives this pass; l and the pointers in meshes end with
            // it.
            keys.push_back(Convert(*meshes[0]));
        }
        // Keys 2 and 3 are compared with key 1. Equal vertex counts and indices mean that vertex i
        // is the same corner in every key, so only its position may move.
        for (size_t k = 1; k < 3; ++k) {
            EXPECT_EQ(keys[k].VertexCount(), keys[0].VertexCount());
            EXPECT_EQ(keys[k].indices, keys[0].indices);
            EXPECT_EQ(keys[k].attributes, keys[0].attributes);
            EXPECT_EQ(keys[k].materials.size(), keys[0].materials.size());
            EXPECT_NE(keys[k].positions, keys[0].positions) << "key " << k + 1 << " has the shape of key 1";
        }
    }
}

// One animated frame: times[i] belongs to matrices[i], and Sample needs the times in rising order.
struct Track {
    std::string frame;
    std::vector<uint32_t> times;
    std::vector<std::array<float, 16>> matrices;
};

// Matrix keys as the game samples them: wrap at the last key's time, nearest of the two.
std::array<float, 16> Sample(const Track& t, float time) {
    float last = static_cast<float>(t.times.back());
    // The track must have a key, and its last time must be above zero. A time equal to the last
    // key's wraps to 0.
    float tt = std::fmod(time, last);
    size_t i = 0;
    while (i < t.times.size() && static_cast<float>(t.times[i]) < tt) ++i;
    // n is the first key at or after tt and p the one before it; at or before the first key both
    // are 0.
    size_t p = i > 0 ? i - 1 : 0, n = i < t.times.size() ? i : 0;
    // Covers p and n being the same key as well as two keys with equal times, either of which
    // would divide by zero below.
    if (t.times[p] == t.times[n]) return t.matrices[p];
    float f = (tt - static_cast<float>(t.times[p])) / static_cast<float>(t.times[n] - t.times[p]);
    // Returns a stored matrix without blending, and a tie goes to the earlier key. With keys at 0,
    // 10 and 19, time 14 gives f = 0.44 and the key at 10, while time 15 gives 0.56 and the key at
    // 19.
    return f <= 0.5f ? t.matrices[p] : t.matrices[n];
}

TEST(AnimatedParts, UnfoldOverTimesZeroToNineteenAndStayUnfoldedAtFifty) {
    for (const char* file : {"ar118_01.x", "ar118_02.x", "ar118_03.x"}) {
        SCOPED_TRACE(file);
        Loaded l = Load(file);
        ASSERT_EQ(l.error, "");
        ASSERT_EQ(l.root.children.size(), 1u);
        std::map<std::string, std::array<float, 16>> frames;
        std::function<void(const xfile::FrameNode&)> visit = [&](const xfile::FrameNode& n) {
            // Keyed by name because the tracks refer to frames by name; the transform is the
            // model's rest pose.
            frames[n.name] = n.transform;
            for (const auto& c : n.children) visit(c);
        };
        visit(l.root.children[0]);
        EXPECT_GE(frames.size(), 3u);

        std::vector<Track> tracks;
        int sets = 0;
        for (const xfile::DataObject* o : l.doc->Objects()) {
            if (!o->IsType("AnimationSet")) continue;
            ++sets;
            for (const xfile::Child& a : o->Children()) {
                if (!a.object || !a.object->IsType("Animation")) continue;
                Track t;
                for (const xfile::Child& c : a.object->Children()) {
                    // The reference child names the frame that the animation moves; the keys
                    // themselves are held inline.
                    if (c.isReference) t.frame = c.referenceName;
                    if (c.object && !c.isReference && c.object->IsType("AnimationKey")) {
                        xfile::DataReader r = c.object->Reader();
                        uint32_t type = 0, count = 0;
                        ASSERT_TRUE(r.ReadU32(&type) && r.ReadU32(&count));
                        ASSERT_EQ(type, 4u) << "matrix keys";
                        for (uint32_t k = 0; k < count; ++k) {
                            uint32_t time = 0, n = 0;
                            std::array<float, 16> m{};
                            // The reader moves forward through the values, so the order of reads
                            // is the file's layout. The matrix is read only once its length is
                            // known to be 16.
                            ASSERT_TRUE(r.ReadU32(&time) && r.ReadU32(&n) && n == 16 && r.ReadFloats(m.data(), 16));
                            t.times.push_back(time);
                            t.matrices.push_back(m);
                        }
                    }
                }
                tracks.push_back(t);
            }
        }
        EXPECT_EQ(sets, 1);
        ASSERT_GE(tracks.size(), 2u);
        for (const Track& t : tracks) {
            SCOPED_TRACE(t.frame);
            ASSERT_TRUE(frames.count(t.frame)) << "the track names a frame of the model";
            ASSERT_FALSE(t.times.empty());
            // It must be beyond 50: with a last key at 50 exactly, Sample would wrap time 50 to 0
            // and return the folded pose.
            EXPECT_GT(t.times.back(), 50u);
            const auto& unfolded = frames[t.frame];
            // Fully unfolded at the last unfolding step (19) and while wandering (50).
            EXPECT_EQ(Sample(t, 19), unfolded);
            // Exact comparison works because Sample hands back a stored key; the file's key must
            // equal the frame's own transform in every element.
            EXPECT_EQ(Sample(t, 50), unfolded);
            EXPECT_NE(Sample(t, 0), unfolded) << "folded at the start";
        }
        // Vertex colours carry the materials' colours for the XYZ | NORMAL | DIFFUSE format: the
        // same colour and alpha, or, for a solid unlit material, the same hue brighter (the light's
        // share against the material's ambient share), by one factor throughout the file.
        std::vector<const xfile::DataObject*> meshes;
        CollectMeshes(l.root, &meshes);
        // Zero means not measured yet. It is declared outside the mesh loop so that one ratio is
        // held across the whole file.
        float lightShare = 0;
        for (const auto* m : meshes) {
            xfile::MeshData d = Convert(*m);
            ASSERT_EQ(d.colors.size(), d.VertexCount());
            for (size_t t = 0; t < d.TriangleCount(); ++t) {
                const xfile::MaterialData& mat = d.materials[d.attributes[t]];
                // Looks at the first corner of the triangle, against the material the triangle is
                // assigned.
                const xfile::ColorRgba& c = d.colors[d.indices[3 * t]];
                EXPECT_EQ(c.a, mat.diffuse.a);
                if (c == mat.diffuse) continue;
                EXPECT_EQ(mat.emissive, xfile::ColorRgb{}) << "a glowing material keeps its colour";
                for (auto [vertex, material] :
                     {std::pair{c.r, mat.diffuse.r}, {c.g, mat.diffuse.g}, {c.b, mat.diffuse.b}}) {
                    // A ratio over a nearly black channel is unstable, and a vertex channel at
                    // full value may have been cut off there, so neither can show the factor.
                    if (material < 0.02f || vertex >= 1.0f) continue;
                    if (lightShare == 0) lightShare = vertex / material;
                    // The first usable channel sets the factor and later ones must agree. If 0.8
                    // over 0.4 set it to 2, a material channel of 0.3 needs a vertex value of
                    // about 0.6.
                    EXPECT_NEAR(vertex / material, lightShare, 0.02f);
                }
            }
        }
        // Stays zero when no channel gave a ratio, such as when all the colours checked equal
        // their materials, and then there is nothing to compare.
        if (lightShare != 0) {
            EXPECT_GT(lightShare, 1.5f) << "the light's share outweighs the ambient share";
        }
    }
}

}  // namespace
