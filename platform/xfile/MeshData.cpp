/*
 * Converts a parsed mesh object into flat vertex, index and material arrays, and finds which
 * triangles share an edge. The mesh's own positions and faces are read and checked first, because
 * its child objects are checked against their counts. Vertices used with several normals are then
 * split, which renumbers the face corners, and only after that are the polygons cut into
 * triangles. Adjacency is a separate step on the finished arrays; it uses the source vertex
 * recorded for each split copy to see through the splits. Failures are reported against the object
 * being read, and results reach the caller's output only on success.
 */
#include "platform/xfile/MeshData.h"

#include <cstring>
#include <unordered_map>

#include "platform/xfile/UninitializedAllocator.h"

namespace xfile {

namespace {

// Reports a failure at the object's offset, with its type and name. It returns false so that a
// reader can stop with `return fail(...)`, and a null error pointer just drops the message. The
// object is held by reference and must outlive it.
class ConvertError {
public:
    ConvertError(const DataObject& object, Error* error) : object_(object), error_(error) {}
    bool operator()(const std::string& message) const {
        if (error_) {
            *error_ = Error{object_.Offset(), "'" + object_.TypeName() + "' object" +
                                                  (object_.Name().empty() ? "" : " '" + object_.Name() + "'") + ": " +
                                                  message};
        }
        return false;
    }

private:
    const DataObject& object_;
    Error* error_;
};

// A polygon list (an array of MeshFace) read from packed data: the corners of every face.
struct FaceList {
    // A triangle followed by a quad gives {0, 3, 7}: face f owns the corners from start[f] up to
    // start[f + 1], and the extra last entry saves a special case for the last face.
    std::vector<uint32_t> start;  // first corner of each face, plus one past the last
    std::vector<uint32_t, UninitializedAllocator<uint32_t>> corners;  // vertex indices
};

bool ReadFaces(DataReader& r, FaceList* faces, const ConvertError& fail, const char* what) {
    uint32_t count = 0;
    if (!r.ReadU32(&count)) return fail(std::string("missing the ") + what + " count");
    // Every face takes at least its corner count (4 bytes).
    if (count > r.Remaining() / 4) return fail(std::string("the ") + what + " count runs past the data");
    faces->start.resize(std::size_t{count} + 1);
    faces->start[0] = 0;
    // Room for every corner the data can hold after the counts (left unwritten, so only the
    // pages that take corners are touched), cut to the corners read at the end.
    faces->corners.resize(r.Remaining() / 4 - count);
    std::size_t at = 0;
    for (uint32_t f = 0; f < count; ++f) {
        uint32_t n = 0;
        if (!r.ReadU32(&n) || n > r.Remaining() / 4)
            return fail(std::string("truncated ") + what + " " + std::to_string(f));
        r.ReadU32s(faces->corners.data() + at, n);
        at += n;
        faces->start[f + 1] = static_cast<uint32_t>(at);
    }
    faces->corners.resize(at);
    return true;
}

// A vertex with one particular normal (compared bit for bit).
struct SplitKey {
    // Comparing bits rather than floats keeps equality in step with the hash: 0.0 and -0.0 are
    // different normals here, while a NaN equals another with the same bits.
    uint32_t vertex;
    uint32_t bits[3];
    bool operator==(const SplitKey&) const = default;
};

struct SplitKeyHash {
    std::size_t operator()(const SplitKey& k) const {
        uint64_t h = k.vertex * 0x9E3779B97F4A7C15ull;
        for (uint32_t b : k.bits) h = (h ^ b) * 0x100000001B3ull;
        // Folds high bits into the low ones, which a multiplication alone mixes least.
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

SplitKey MakeSplitKey(uint32_t vertex, const Float3& normal) {
    SplitKey key{vertex, {}};
    std::memcpy(key.bits, &normal, sizeof key.bits);
    return key;
}

bool ReadVectors(DataReader& r, std::vector<Float3>* out, const ConvertError& fail, const char* what) {
    uint32_t count = 0;
    if (!r.ReadU32(&count)) return fail(std::string("missing the ") + what + " count");
    // A vector takes 12 bytes. Checking before the resize keeps a bad count from causing a huge
    // allocation, and it is why the result of the read below needs no check.
    if (count > r.Remaining() / 12) return fail(std::string("the ") + what + " count runs past the data");
    out->resize(count);
    r.ReadFloats(reinterpret_cast<float*>(out->data()), std::size_t{count} * 3);
    return true;
}

}  // namespace

bool ReadMaterial(const DataObject& material, MaterialData* out, Error* error) {
    const ConvertError fail(material, error);
    DataReader r = material.Reader();
    // Filled locally, so a failure leaves *out as it was.
    MaterialData m;
    m.name = material.Name();
    // The data is 11 floats in this order: four of diffuse, the power, three of specular and three
    // of emissive. Each group is read through its first member, so the colour fields must stay
    // adjacent floats.
    if (!r.ReadFloats(&m.diffuse.r, 4) || !r.ReadFloat(&m.power) || !r.ReadFloats(&m.specular.r, 3) ||
        !r.ReadFloats(&m.emissive.r, 3)) {
        return fail("truncated material data");
    }
    for (const Child& child : material.Children()) {
        const DataObject* o = child.object;
        if (o && o->IsType("TextureFilename")) {
            DataReader t = o->Reader();
            std::string_view name;
            if (!t.ReadString(&name)) return ConvertError(*o, error)("missing the file name");
            m.textureFilename = std::string(name);
            // The first texture name wins; later ones are not looked at.
            break;
        }
    }
    *out = std::move(m);
    return true;
}

bool ReadFrameTransform(const DataObject& object, std::array<float, 16>* matrix, Error* error) {
    DataReader r = object.Reader();
    // Read into a local so that short data does not leave the caller's matrix half overwritten.
    std::array<float, 16> m;
    if (!r.ReadFloats(m.data(), 16)) return ConvertError(object, error)("expected 16 floats");
    *matrix = m;
    return true;
}

namespace {

// What a Mesh object's children add, from the first child object of each kind.
struct MeshParts {
    std::vector<Float3> normals;
    FaceList normalFaces;
    // A flag rather than a test for an empty vector, so that a first MeshNormals object with no
    // normals still counts as the one to use. The material list has a flag for the same reason.
    bool hasNormals = false;
    std::vector<Float2> texCoords;
    std::vector<ColorRgba> colors;
    std::vector<uint32_t> faceMaterial;
    std::vector<MaterialData> materials;
    bool hasMaterialList = false;
};

// MeshNormals: the normals and, for every face, one normal index per corner.
bool ReadNormals(DataReader& c, const FaceList& faces, MeshParts* parts, const ConvertError& fail) {
    parts->hasNormals = true;
    if (!ReadVectors(c, &parts->normals, fail, "normal") || !ReadFaces(c, &parts->normalFaces, fail, "face normal")) {
        return false;
    }
    const FaceList& normalFaces = parts->normalFaces;
    const std::size_t faceCount = faces.start.size() - 1;
    // Both arrays have one entry more than their faces, so comparing sizes compares face counts.
    if (normalFaces.start.size() != faces.start.size()) {
        return fail(std::to_string(normalFaces.start.size() - 1) + " face normals for " + std::to_string(faceCount) +
                    " faces");
    }
    // With equal corner counts face by face, corner i of the mesh and corner i of the normal faces
    // belong together. SplitByNormal relies on this when it indexes both lists with the same i.
    for (std::size_t f = 0; f < faceCount; ++f) {
        if (normalFaces.start[f + 1] - normalFaces.start[f] != faces.start[f + 1] - faces.start[f]) {
            return fail("face " + std::to_string(f) + " has a different corner count in its normals");
        }
    }
    // SplitByNormal looks normals up by these indices without checking them again.
    for (uint32_t n : normalFaces.corners) {
        if (n >= parts->normals.size()) {
            return fail("normal index " + std::to_string(n) + " past " + std::to_string(parts->normals.size()) +
                        " normals");
        }
    }
    return true;
}

// MeshTextureCoords: one pair per vertex.
bool ReadTexCoords(DataReader& c, std::size_t vertexCount, MeshParts* parts, const ConvertError& fail) {
    uint32_t count = 0;
    if (!c.ReadU32(&count) || count > c.Remaining() / 8) return fail("truncated texture coordinates");
    if (count != vertexCount) {
        return fail(std::to_string(count) + " texture coordinates for " + std::to_string(vertexCount) + " vertices");
    }
    parts->texCoords.resize(count);
    c.ReadFloats(&parts->texCoords.data()->x, std::size_t{count} * 2);
    return true;
}

// MeshVertexColors: indexed colours; the vertices it leaves out are white.
bool ReadColors(DataReader& c, std::size_t vertexCount, MeshParts* parts, const ConvertError& fail) {
    uint32_t count = 0;
    // A record is 20 bytes: a 4-byte index and four floats. The count need not match the vertex
    // count, and when an index occurs twice the later colour stands.
    if (!c.ReadU32(&count) || count > c.Remaining() / 20) return fail("truncated vertex colours");
    parts->colors.assign(vertexCount, ColorRgba{1, 1, 1, 1});
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        ColorRgba color;
        c.ReadU32(&index);
        c.ReadFloats(&color.r, 4);
        if (index >= vertexCount) {
            return fail("colour index " + std::to_string(index) + " past " + std::to_string(vertexCount) + " vertices");
        }
        parts->colors[index] = color;
    }
    return true;
}

// MeshMaterialList: a material per face and the materials, inline or referenced.
bool ReadMaterialList(const DataObject& list, DataReader& c, MeshParts* parts, const ConvertError& fail, Error* error) {
    parts->hasMaterialList = true;
    // The number of materials comes first, then the number of face entries. A list with 2
    // materials for 3 faces could read 2, 3, 0, 1, 1.
    uint32_t declared = 0, count = 0;
    if (!c.ReadU32(&declared) || !c.ReadU32(&count) || count > c.Remaining() / 4) {
        return fail("truncated material list");
    }
    parts->faceMaterial.resize(count);
    for (uint32_t& m : parts->faceMaterial) c.ReadU32(&m);
    for (const Child& mc : list.Children()) {
        const DataObject* mo = mc.object;
        if (!mo) {
            // A reference that was not resolved would shift the numbering of the materials after
            // it, so it is an error; other children without an object are passed over.
            if (mc.isReference) return fail("reference to unknown material '" + mc.referenceName + "'");
            continue;
        }
        if (!mo->IsType("Material")) continue;
        MaterialData material;
        // ReadMaterial has already filled in the error, with the material's own offset, so it is
        // not replaced here.
        if (!ReadMaterial(*mo, &material, error)) return false;
        parts->materials.push_back(std::move(material));
    }
    if (parts->materials.size() != declared) {
        return fail("declares " + std::to_string(declared) + " materials but holds " +
                    std::to_string(parts->materials.size()));
    }
    // This has to wait until the children are read, since they supply the materials the indices
    // point to.
    for (uint32_t m : parts->faceMaterial) {
        if (m >= parts->materials.size()) {
            return fail("material index " + std::to_string(m) + " past " + std::to_string(parts->materials.size()) +
                        " materials");
        }
    }
    return true;
}

// SkinWeights: skinning is not used; the weights are still checked so that a broken file is not
// taken for a sound one.
bool CheckSkinWeights(DataReader& c, std::size_t vertexCount, const ConvertError& fail) {
    std::string_view bone;
    uint32_t count = 0;
    // Each weight needs 8 bytes, 4 of them for its vertex index. The indices lie together, and the
    // loop goes through those alone.
    if (!c.ReadString(&bone) || !c.ReadU32(&count) || count > c.Remaining() / 8) return fail("truncated skin weights");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        c.ReadU32(&index);
        if (index >= vertexCount) {
            return fail("skin weight " + std::to_string(i) + " names vertex " + std::to_string(index) + " of " +
                        std::to_string(vertexCount));
        }
    }
    return true;
}

bool ReadChildren(const DataObject& mesh, const FaceList& faces, std::size_t vertexCount, MeshParts* parts,
                  Error* error) {
    // One pass in file order. A repeated normals or material list object matches no branch and is
    // passed over with `ok` still true, whereas every SkinWeights object is checked. Each child
    // gets its own reader and its own error context.
    for (const Child& child : mesh.Children()) {
        const DataObject* o = child.object;
        if (!o) continue;
        const ConvertError fail(*o, error);
        DataReader c = o->Reader();
        bool ok = true;
        if (o->IsType("MeshNormals") && !parts->hasNormals) {
            ok = ReadNormals(c, faces, parts, fail);
        } else if (o->IsType("MeshTextureCoords") && parts->texCoords.empty()) {
            ok = ReadTexCoords(c, vertexCount, parts, fail);
        } else if (o->IsType("MeshVertexColors") && parts->colors.empty()) {
            ok = ReadColors(c, vertexCount, parts, fail);
        } else if (o->IsType("MeshMaterialList") && !parts->hasMaterialList) {
            ok = ReadMaterialList(*o, c, parts, fail, error);
        } else if (o->IsType("SkinWeights")) {
            ok = CheckSkinWeights(c, vertexCount, fail);
        }
        if (!ok) return false;
    }
    return true;
}

// Corner vertices: a vertex takes the normal of the first corner that uses it; a corner whose
// normal differs uses a copy of the vertex with that normal (one copy per distinct normal, found
// through a hash of vertex and normal bits). Corners are renumbered in place.
void SplitByNormal(const MeshParts& parts, FaceList* faces, MeshData* result) {
    const std::size_t vertexCount = result->positions.size();
    result->normals.assign(vertexCount, Float3{});
    // A separate mark is needed because a zero normal in the file could not be told from one not
    // yet set.
    std::vector<uint8_t> assigned(vertexCount, 0);
    std::unordered_map<SplitKey, uint32_t, SplitKeyHash> copies;
    // With 8 vertices, let vertex 5 be used by four corners with normals A, B, B, A. The first
    // gives vertex 5 normal A, the second creates vertex 8 with normal B, the third finds vertex 8
    // in the table, and the fourth matches A and keeps 5.
    for (std::size_t i = 0; i < faces->corners.size(); ++i) {
        const uint32_t v = faces->corners[i];
        const Float3& n = parts.normals[parts.normalFaces.corners[i]];
        if (!assigned[v]) {
            assigned[v] = 1;
            result->normals[v] = n;
            continue;
        }
        if (std::memcmp(&result->normals[v], &n, sizeof n) == 0) continue;
        const SplitKey key = MakeSplitKey(v, n);
        // The current size is the index the copy will get once it is pushed. If the key is already
        // there, emplace changes nothing and `it` gives the earlier copy.
        auto [it, added] = copies.emplace(key, static_cast<uint32_t>(result->positions.size()));
        if (added) {
            // Copies first: the vectors may move as they grow.
            const Float3 position = result->positions[v];
            result->positions.push_back(position);
            result->normals.push_back(n);
            if (!result->texCoords.empty()) {
                const Float2 uv = result->texCoords[v];
                result->texCoords.push_back(uv);
            }
            if (!result->colors.empty()) {
                const ColorRgba color = result->colors[v];
                result->colors.push_back(color);
            }
            // Grows along with the positions, so entry i still describes vertex i. Each corner is
            // visited once and read before it is renumbered, so v is an original vertex and not a
            // copy.
            result->sourceVertex.push_back(v);
        }
        faces->corners[i] = it->second;
    }
}

// Fans: corners 0, k, k+1 of each polygon, each triangle with its face's material.
void BuildFans(const FaceList& faces, std::vector<uint32_t> faceMaterial, MeshData* result) {
    const std::size_t faceCount = faces.start.size() - 1;
    if (!faceMaterial.empty()) {
        // A short list repeats its last entry for the remaining faces.
        faceMaterial.resize(faceCount, faceMaterial.back());
    }
    std::size_t triangles = 0;
    for (std::size_t f = 0; f < faceCount; ++f) {
        const uint32_t n = faces.start[f + 1] - faces.start[f];
        // The test keeps the unsigned n - 2 from wrapping for faces with fewer than three corners.
        if (n > 2) triangles += n - 2;
    }
    result->indices.reserve(triangles * 3);
    result->attributes.reserve(triangles);
    for (std::size_t f = 0; f < faceCount; ++f) {
        const uint32_t first = faces.start[f];
        const uint32_t n = faces.start[f + 1] - first;
        const uint32_t attribute = faceMaterial.empty() ? 0 : faceMaterial[f];
        // A quad gives corners 0, 1, 2 and then 0, 2, 3. Faces with fewer than three corners give
        // nothing, so triangle numbers need not follow face numbers even in a mesh of triangles.
        for (uint32_t k = 1; k + 1 < n; ++k) {
            result->indices.push_back(faces.corners[first]);
            result->indices.push_back(faces.corners[first + k]);
            result->indices.push_back(faces.corners[first + k + 1]);
            result->attributes.push_back(attribute);
        }
    }
}

}  // namespace

bool ConvertMesh(const DataObject& mesh, MeshData* out, Error* error) {
    const ConvertError fail(mesh, error);
    DataReader r = mesh.Reader();
    std::vector<Float3> positions;
    FaceList faces;
    if (!ReadVectors(r, &positions, fail, "vertex") || !ReadFaces(r, &faces, fail, "face")) return false;
    const std::size_t vertexCount = positions.size();
    // Checked before anything uses a corner as an index: SplitByNormal and the per-vertex arrays
    // take these values as they are.
    for (uint32_t v : faces.corners) {
        if (v >= vertexCount) {
            return fail("face index " + std::to_string(v) + " past " + std::to_string(vertexCount) + " vertices");
        }
    }
    MeshParts parts;
    if (!ReadChildren(mesh, faces, vertexCount, &parts, error)) return false;

    MeshData result;
    result.name = mesh.Name();
    result.positions = std::move(positions);
    result.sourceVertex.resize(vertexCount);
    // Every vertex starts as its own source; split copies add theirs behind these.
    for (std::size_t v = 0; v < vertexCount; ++v) result.sourceVertex[v] = static_cast<uint32_t>(v);
    result.texCoords = std::move(parts.texCoords);
    result.colors = std::move(parts.colors);
    // Texture coordinates and colours must already be in the result, because a split extends them
    // together with the positions. The fans come afterwards since they copy the renumbered
    // corners; a split changes corner values but not their number, so the face starts still hold.
    if (parts.hasNormals) SplitByNormal(parts, &faces, &result);
    BuildFans(faces, std::move(parts.faceMaterial), &result);
    result.materials = std::move(parts.materials);
    *out = std::move(result);
    return true;
}

// Entry t * 3 + e names the triangle across the edge from corner e to the next corner of triangle
// t, or kNoNeighbour. Neighbours are expected to run along a shared edge in opposite directions.
// For triangles (0, 1, 2) and (2, 1, 3), slot 1 holds edge 1 to 2 and slot 3 holds 2 to 1, so slot
// 1 gets triangle 1, slot 3 gets triangle 0 and the other four stay without a neighbour.
std::vector<uint32_t> ComputeAdjacency(const MeshData& mesh) {
    const std::size_t triangles = mesh.indices.size() / 3;
    const std::size_t slots = triangles * 3;
    std::vector<uint32_t> adjacency(slots, kNoNeighbour);
    // Copies made for different normals count as the vertex they came from; otherwise every hard
    // edge would look like a border.
    auto source = [&](uint32_t v) { return v < mesh.sourceVertex.size() ? mesh.sourceVertex[v] : v; };
    std::vector<uint64_t> keys(slots);  // directed edge (a, b) of each triangle's edge slot
    for (std::size_t t = 0; t < triangles; ++t) {
        const uint64_t v[3] = {source(mesh.indices[t * 3]), source(mesh.indices[t * 3 + 1]),
                               source(mesh.indices[t * 3 + 2])};
        for (int e = 0; e < 3; ++e) keys[t * 3 + e] = v[e] << 32 | v[(e + 1) % 3];
    }
    // Open-addressed table of directed edges -> the first slot (in file order) that holds
    // them, which is the one a neighbour finds; 0 marks a free place, else slot + 1.
    int bits = 4;
    while ((std::size_t{1} << bits) < slots * 2) ++bits;
    // The table has at least twice as many places as there are slots, so a free place is always
    // left and the probe loops end. Two triangles have 6 slots and get the minimum of 16 places.
    const std::size_t mask = (std::size_t{1} << bits) - 1;
    std::vector<uint64_t> tableKeys(mask + 1);
    std::vector<uint32_t> tableSlots(mask + 1, 0);
    auto home = [&](uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits)); };
    for (std::size_t slot = 0; slot < slots; ++slot) {
        std::size_t at = home(keys[slot]);
        while (tableSlots[at] != 0 && tableKeys[at] != keys[slot]) at = (at + 1) & mask;
        // An edge already in the table keeps its first slot, so where several triangles share a
        // directed edge, the earliest one is found.
        if (tableSlots[at] == 0) {
            tableKeys[at] = keys[slot];
            tableSlots[at] = static_cast<uint32_t>(slot + 1);
        }
    }
    for (std::size_t slot = 0; slot < slots; ++slot) {
        // Swapping the halves turns edge (a, b) into (b, a), the direction in which a neighbour
        // holds it.
        const uint64_t reverse = keys[slot] << 32 | keys[slot] >> 32;
        std::size_t at = home(reverse);
        while (tableSlots[at] != 0 && tableKeys[at] != reverse) at = (at + 1) & mask;
        if (tableSlots[at] == 0) continue;
        const uint32_t neighbour = (tableSlots[at] - 1) / 3;
        // A degenerate triangle such as (0, 1, 0) contains both 0 to 1 and 1 to 0, and must not
        // become its own neighbour.
        if (neighbour != slot / 3) adjacency[slot] = neighbour;
    }
    return adjacency;
}

}  // namespace xfile
