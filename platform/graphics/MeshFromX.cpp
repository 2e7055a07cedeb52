/*
 * Turns mesh data from X files into device meshes with materials and adjacency. One entry point
 * converts a single mesh object; the other loads a file, walks its frame tree and merges every
 * mesh into one, with the frame transforms applied to positions and normals. Both end in
 * BuildMesh, which picks the vertex format from the components present and fills the vertex, index
 * and attribute buffers in turn. The merge keeps its parallel arrays the same length and shifts
 * indices, attributes and source vertex numbers so that parts do not collide. The output is
 * assigned only once all buffers are filled.
 */
#include "platform/graphics/MeshFromX.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/graphics/MathUtil.h"
#include "platform/graphics/VertexLayout.h"
#include "platform/xfile/DocumentCache.h"
#include "platform/xfile/FrameTree.h"
#include "platform/xfile/MeshData.h"

namespace gfx {

namespace {

// The same limit Mesh::CreateFvf sets for 16-bit indices.
constexpr uint32_t kMax16BitVertices = 0xFFFF;

uint8_t ToByte(float v) {
    const float clamped = std::clamp(v, 0.0f, 1.0f);
    // Rounds to the nearest step after clamping: 0.5 becomes 127.5 and then 128, and 1.5 becomes
    // 255.
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

Color PackColor(const xfile::ColorRgba& c) { return MakeArgb(ToByte(c.a), ToByte(c.r), ToByte(c.g), ToByte(c.b)); }

ExtendedMaterial ToExtendedMaterial(const xfile::MaterialData& m) {
    ExtendedMaterial out;
    out.material.diffuse = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a};
    // Only the diffuse colour carries its alpha over; specular and emissive are given 1.
    out.material.specular = {m.specular.r, m.specular.g, m.specular.b, 1.0f};
    out.material.emissive = {m.emissive.r, m.emissive.g, m.emissive.b, 1.0f};
    out.material.power = m.power;
    out.textureFilename = m.textureFilename;
    return out;
}

// A mesh without a material list is one subset drawn in opaque white.
ExtendedMaterial DefaultMaterial() {
    ExtendedMaterial out;
    out.material.diffuse = {1, 1, 1, 1};
    return out;
}

void Fail(xfile::Error* error, std::size_t offset, const std::string& message) {
    if (error) *error = xfile::Error{offset, message};
}

// Uploads converted mesh data into a new device mesh with the components the data carry.
Result BuildMesh(const xfile::MeshData& data, std::vector<uint32_t> adjacency,
                 const std::vector<ExtendedMaterial>& materials, uint32_t options, Device* device, LoadedMesh* out,
                 xfile::Error* error, std::size_t offset) {
    const uint32_t vertices = static_cast<uint32_t>(data.VertexCount());
    const uint32_t faces = static_cast<uint32_t>(data.TriangleCount());
    if (vertices == 0 || faces == 0) {
        Fail(error, offset, "mesh '" + data.name + "' has no triangles");
        return kFail;
    }
    uint32_t fvf = FvfXyz;
    // An optional array is either empty or holds one entry per vertex, because the vertex loop
    // indexes each of them by v.
    if (!data.normals.empty()) fvf |= FvfNormal;
    if (!data.colors.empty()) fvf |= FvfDiffuse;
    if (!data.texCoords.empty()) fvf |= FvfTex1;
    // Larger meshes get 32-bit indices even if the caller did not ask, since CreateFvf would
    // refuse them otherwise. The index copy below tests the same updated options, so it matches
    // the width of the buffer.
    if (vertices > kMax16BitVertices) options |= kMesh32Bit;

    std::shared_ptr<Mesh> mesh;
    Result hr = Mesh::CreateFvf(faces, vertices, options, fvf, device, &mesh);
    if (Failed(hr)) {
        Fail(error, offset, "could not create a mesh of " + std::to_string(faces) + " triangles");
        return hr;
    }

    const FvfLayout layout = GetFvfLayout(fvf);
    void* vb = nullptr;
    if (Failed(hr = mesh->LockVertexBuffer(0, &vb))) return hr;
    auto* bytes = static_cast<uint8_t*>(vb);
    for (uint32_t v = 0; v < vertices; ++v) {
        uint8_t* vertex = bytes + std::size_t{v} * layout.size;
        // Positions sit at offset 0; the other components are placed by the layout, where a
        // negative offset means absent.
        std::memcpy(vertex, &data.positions[v], sizeof(float) * 3);
        if (layout.normal >= 0) std::memcpy(vertex + layout.normal, &data.normals[v], sizeof(float) * 3);
        if (layout.diffuse >= 0) {
            const Color c = PackColor(data.colors[v]);
            std::memcpy(vertex + layout.diffuse, &c, sizeof c);
        }
        if (layout.texCoord[0] >= 0) std::memcpy(vertex + layout.texCoord[0], &data.texCoords[v], sizeof(float) * 2);
    }
    mesh->UnlockVertexBuffer();

    void* ib = nullptr;
    if (Failed(hr = mesh->LockIndexBuffer(0, &ib))) return hr;
    if (options & kMesh32Bit) {
        std::memcpy(ib, data.indices.data(), data.indices.size() * sizeof(uint32_t));
    } else {
        auto* p = static_cast<uint16_t*>(ib);
        for (std::size_t i = 0; i < data.indices.size(); ++i) p[i] = static_cast<uint16_t>(data.indices[i]);
    }
    mesh->UnlockIndexBuffer();

    uint32_t* attributes = nullptr;
    if (Failed(hr = mesh->LockAttributeBuffer(0, &attributes))) return hr;
    // The mesh has room for one attribute per triangle, so the data must not hold more than that.
    std::copy(data.attributes.begin(), data.attributes.end(), attributes);
    mesh->UnlockAttributeBuffer();

    out->mesh = std::move(mesh);
    out->adjacency = std::move(adjacency);
    out->materials = materials;
    return kOk;
}

// The result is never empty, so attribute 0 has a material even when the file lists none. Append
// relies on this to give each part at least one slot of its own.
std::vector<ExtendedMaterial> MaterialsOf(const xfile::MeshData& data) {
    std::vector<ExtendedMaterial> materials;
    for (const xfile::MaterialData& m : data.materials) materials.push_back(ToExtendedMaterial(m));
    if (materials.empty()) materials.push_back(DefaultMaterial());
    return materials;
}

Matrix ToMatrix(const std::array<float, 16>& m) {
    Matrix out;
    // The 16 floats are copied in their stored order, without transposing.
    std::memcpy(out.m, m.data(), sizeof(out.m));
    return out;
}

// Running totals of a merge, passed through the whole frame walk. Material slots are added part by
// part and never shared, even when two parts use equal materials.
struct MergeState {
    xfile::MeshData merged;
    std::vector<ExtendedMaterial> materials;
    // First source vertex number free for the next part.
    uint32_t sourceBase = 0;
    std::size_t meshes = 0;
    // Components the merged mesh carries: those of any of its parts.
    bool normals = false;
    bool colors = false;
    bool texCoords = false;
};

// Appends one mesh of the file, placed by `world`, to the merged data. A component that only
// some parts have is zero (colours: white) for the others.
void Append(const xfile::MeshData& part, const Matrix& world, MergeState* state) {
    xfile::MeshData& merged = state->merged;
    // Both bases are read before anything is appended. With 100 vertices and 3 materials already
    // merged, index 5 of this part becomes 105 and attribute 1 becomes 4.
    const uint32_t base = static_cast<uint32_t>(merged.positions.size());
    const uint32_t attributeBase = static_cast<uint32_t>(state->materials.size());
    // The first part to bring normals fills in zeros for the vertices merged so far; from then on
    // each vertex adds an entry, which keeps the arrays parallel. Colours and texture coordinates
    // work the same way.
    if (!part.normals.empty() && !state->normals) {
        state->normals = true;
        merged.normals.assign(base, xfile::Float3{});
    }
    if (!part.colors.empty() && !state->colors) {
        state->colors = true;
        merged.colors.assign(base, xfile::ColorRgba{1, 1, 1, 1});
    }
    if (!part.texCoords.empty() && !state->texCoords) {
        state->texCoords = true;
        merged.texCoords.assign(base, xfile::Float2{});
    }

    uint32_t maxSource = 0;
    for (std::size_t v = 0; v < part.positions.size(); ++v) {
        const Vector3 p{part.positions[v].x, part.positions[v].y, part.positions[v].z};
        Vector3 q;
        Vec3TransformCoord(&q, &p, &world);
        merged.positions.push_back({q.x, q.y, q.z});
        if (state->normals) {
            xfile::Float3 n{};
            if (!part.normals.empty()) {
                const xfile::Float3& s = part.normals[v];
                // Only the upper 3 x 3 part is applied, because a direction must not be
                // translated. Scaling changes the length, so the result is normalised: under a
                // uniform scale of 2, (0,0,1) becomes (0,0,2) and then (0,0,1) again.
                Vector3 t{s.x * world.m[0][0] + s.y * world.m[1][0] + s.z * world.m[2][0],
                          s.x * world.m[0][1] + s.y * world.m[1][1] + s.z * world.m[2][1],
                          s.x * world.m[0][2] + s.y * world.m[1][2] + s.z * world.m[2][2]};
                Vec3Normalize(&t, &t);
                n = {t.x, t.y, t.z};
            }
            merged.normals.push_back(n);
        }
        if (state->colors) merged.colors.push_back(part.colors.empty() ? xfile::ColorRgba{1, 1, 1, 1} : part.colors[v]);
        if (state->texCoords) merged.texCoords.push_back(part.texCoords.empty() ? xfile::Float2{} : part.texCoords[v]);
        // A vertex without a recorded source counts as its own source.
        const uint32_t source = v < part.sourceVertex.size() ? part.sourceVertex[v] : static_cast<uint32_t>(v);
        merged.sourceVertex.push_back(state->sourceBase + source);
        maxSource = std::max(maxSource, source);
    }
    // Source numbers can repeat within a part, so the step follows the largest one and not the
    // vertex count: sources 0 1 2 1 advance the base by 3.
    state->sourceBase += maxSource + 1;
    for (uint32_t index : part.indices) merged.indices.push_back(base + index);
    for (uint32_t attribute : part.attributes) merged.attributes.push_back(attributeBase + attribute);
    const std::vector<ExtendedMaterial> partMaterials = MaterialsOf(part);
    state->materials.insert(state->materials.end(), partMaterials.begin(), partMaterials.end());
}

// Visits the meshes of a frame and then its children, depth first. The first mesh that fails to
// convert ends the walk and leaves the state partly filled, to be discarded by the caller.
bool MergeFrame(const xfile::FrameNode& node, const Matrix& parent, MergeState* state, xfile::Error* error) {
    const Matrix local = ToMatrix(node.transform);
    Matrix world;
    // With row vectors the local transform comes first. A local scale of 2 under a parent shift of
    // 10 takes x = 3 to 6 and then 16; the other order would give 26.
    MatrixMultiply(&world, &local, &parent);
    for (const xfile::DataObject* object : node.meshes) {
        xfile::MeshData part;
        if (!xfile::ConvertMesh(*object, &part, error)) return false;
        Append(part, world, state);
        ++state->meshes;
    }
    for (const xfile::FrameNode& child : node.children) {
        if (!MergeFrame(child, world, state, error)) return false;
    }
    return true;
}

}  // namespace

// Uses the mesh in its own coordinates, with no frame transform. The converted data is shared and
// constant, so adjacency and materials are copied into the result.
Result LoadMeshFromXof(const xfile::DataObject& meshObject, uint32_t options, Device* device, LoadedMesh* out,
                       xfile::Error* error) {
    if (!device || !out) return kInvalidCall;
    // Objects of cached files are converted once; each call still gets a mesh of its own.
    const std::shared_ptr<const xfile::ConvertedMesh> converted =
        xfile::DocumentCache::Process().Convert(meshObject, error);
    if (!converted) return kFail;
    return BuildMesh(converted->data, converted->adjacency, MaterialsOf(converted->data), options, device, out, error,
                     meshObject.Offset());
}

Result LoadMeshFromX(const std::string& path, uint32_t options, Device* device, LoadedMesh* out, xfile::Error* error) {
    if (!device || !out) return kInvalidCall;
    xfile::Error localError;
    // Gives the steps below a place to write their error even when the caller passes none.
    xfile::Error* err = error ? error : &localError;
    const std::shared_ptr<const xfile::Document> document = xfile::DocumentCache::Process().Load(path, err);
    if (!document) return kFail;
    xfile::FrameNode root;
    if (!xfile::BuildFrameTree(*document, &root, err)) return kFail;
    MergeState state;
    if (!MergeFrame(root, Matrix::Identity(), &state, err)) return kFail;
    // Separates a file without any mesh from one whose meshes have no triangles, which BuildMesh
    // reports.
    if (state.meshes == 0) {
        Fail(err, 0, "'" + path + "' holds no mesh");
        return kFail;
    }
    // Adjacency is computed after the merge, so it refers to the merged faces. The offset is 0
    // because merged data has no single place in the file.
    return BuildMesh(state.merged, xfile::ComputeAdjacency(state.merged), state.materials, options, device, out, err,
                     0);
}

}  // namespace gfx
