/*
 * Holds an indexed triangle mesh whose faces each carry an attribute id, and draws the faces of
 * one id at a time. Before a sort, drawing uses a cached list of face runs derived from the
 * attributes; OptimizeInplace groups the faces by id and builds an attribute table, which drawing
 * then prefers. Code that changes the attributes has to drop the cached runs and build them again.
 * Index data is widened to 32 bits for processing and written back in the width of the buffer.
 * Cloning converts vertices between formats component by component, and ComputeNormals rebuilds
 * normals from the faces.
 */
#include "platform/graphics/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/graphics/VertexLayout.h"

namespace gfx {

namespace {

// Keeps the index buffer size within 32 bits: 16,777,216 faces * 3 indices * 4 bytes is
// 201,326,592.
constexpr uint32_t kMaxFaces = 1u << 24;
constexpr Color kFillDiffuse = 0xFFFFFFFF;  // a colour the source format lacks comes out opaque white

Pool PoolFromOptions(uint32_t options) {
    // Each pool option has two bits set, so the whole mask is compared and one stray bit selects
    // nothing. Managed wins if both are given.
    if ((options & kMeshManaged) == kMeshManaged) return Pool::Managed;
    if ((options & kMeshSystemMem) == kMeshSystemMem) return Pool::SystemMem;
    return Pool::Default;
}

uint32_t IndexSize(uint32_t options) { return (options & kMesh32Bit) ? 4 : 2; }

// Reads the whole index buffer of a mesh.
Result ReadIndices(IndexBuffer* ib, uint32_t count, std::vector<uint32_t>* out) {
    void* data = nullptr;
    const Result r = ib->Lock(0, 0, &data, LockReadOnly);
    if (Failed(r)) return r;
    out->resize(count);
    if (ib->GetFormat() == Format::Index32) {
        // The buffer must hold at least count indices, since the copy length comes from the caller
        // and not from the lock.
        std::memcpy(out->data(), data, count * sizeof(uint32_t));
    } else {
        const auto* p = static_cast<const uint16_t*>(data);
        for (uint32_t i = 0; i < count; ++i) (*out)[i] = p[i];
    }
    ib->Unlock();
    return kOk;
}

Result WriteIndices(IndexBuffer* ib, const std::vector<uint32_t>& indices) {
    void* data = nullptr;
    const Result r = ib->Lock(0, 0, &data, 0);
    if (Failed(r)) return r;
    if (ib->GetFormat() == Format::Index32) {
        std::memcpy(data, indices.data(), indices.size() * sizeof(uint32_t));
    } else {
        auto* p = static_cast<uint16_t*>(data);
        // Narrowing keeps the value of any index below the vertex count, because CreateFvf allows
        // at most 65535 vertices in a mesh with 16-bit indices.
        for (size_t i = 0; i < indices.size(); ++i) p[i] = static_cast<uint16_t>(indices[i]);
    }
    return ib->Unlock();
}

}  // namespace

Result Mesh::CreateFvf(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf, Device* device,
                       std::shared_ptr<Mesh>* mesh) {
    if (!device || !mesh || faces == 0 || vertices == 0 || faces > kMaxFaces) return kInvalidCall;
    const uint32_t vertexSize = GetFvfVertexSize(fvf);
    // A zero size means the format gives no usable vertex. Formats with a bit of FvfXyzRhw set are
    // refused as well.
    if (vertexSize == 0 || (fvf & FvfXyzRhw)) return kInvalidCall;
    if (!(options & kMesh32Bit) && vertices > 0xFFFF) return kInvalidCall;
    // The product is formed in 64 bits so that an overflow shows here; the 32-bit product passed
    // to CreateVertexBuffer below would wrap to a small size.
    if (static_cast<uint64_t>(vertices) * vertexSize > 0xFFFFFFFFull) return kInvalidCall;

    std::shared_ptr<Mesh> m(new Mesh());
    // The mesh keeps a plain pointer and does not own the device, so the device must outlive any
    // drawing or cloning that relies on it.
    m->device_ = device;
    m->numFaces_ = faces;
    m->numVertices_ = vertices;
    m->options_ = options;
    m->fvf_ = fvf;
    m->vertexSize_ = vertexSize;
    const Pool pool = PoolFromOptions(options);
    Result r = device->CreateVertexBuffer(vertices * vertexSize, 0, fvf, pool, &m->vertexBuffer_);
    if (Failed(r)) return r;
    r = device->CreateIndexBuffer(faces * 3 * IndexSize(options), 0,
                                  (options & kMesh32Bit) ? Format::Index32 : Format::Index16, pool, &m->indexBuffer_);
    if (Failed(r)) return r;
    m->attributes_.assign(faces, 0);
    // With all attributes zero this yields a single run over all faces, ready for DrawSubset(0).
    m->FaceRuns();
    *mesh = std::move(m);
    return kOk;
}

Result Mesh::LockVertexBuffer(uint32_t flags, void** data) { return vertexBuffer_->Lock(0, 0, data, flags); }
Result Mesh::UnlockVertexBuffer() { return vertexBuffer_->Unlock(); }
Result Mesh::LockIndexBuffer(uint32_t flags, void** data) { return indexBuffer_->Lock(0, 0, data, flags); }
Result Mesh::UnlockIndexBuffer() { return indexBuffer_->Unlock(); }

// Hands out the attribute array itself, one id per face. The pointer goes stale when
// OptimizeInplace replaces the array.
Result Mesh::LockAttributeBuffer(uint32_t /*flags*/, uint32_t** data) {
    if (!data) return kInvalidCall;
    *data = attributes_.data();
    faceRunsValid_ = false;  // the caller may write any attribute
    return kOk;
}

Result Mesh::UnlockAttributeBuffer() {
    // Cleared a second time because a DrawSubset between lock and unlock would have cached runs of
    // half-written attributes.
    faceRunsValid_ = false;
    FaceRuns();
    return kOk;
}

// The incoming *size is not read as a capacity, so the caller must first ask for the count with a
// null table and then provide room for that many entries. Without an attribute sort the count is
// 0.
Result Mesh::GetAttributeTable(AttributeRange* table, uint32_t* size) const {
    if (!size) return kInvalidCall;
    if (table) {
        std::copy(attributeTable_.begin(), attributeTable_.end(), table);
    }
    *size = static_cast<uint32_t>(attributeTable_.size());
    return kOk;
}

Result Mesh::DrawSubset(uint32_t attribId) {
    Result r = device_->SetVertexShader(fvf_);
    if (Succeeded(r)) r = device_->SetStreamSource(0, vertexBuffer_.get(), GetNumBytesPerVertex());
    if (Succeeded(r)) r = device_->SetIndices(indexBuffer_.get(), 0);
    if (Failed(r)) return r;

    if (!attributeTable_.empty()) {
        for (const AttributeRange& range : attributeTable_) {
            // An id that matches no range draws nothing and still succeeds.
            if (range.attribId != attribId || range.faceCount == 0) continue;
            // Ranges count faces while the device wants a first index, hence the factor 3: a range
            // from face 4 starts at index 12. The vertex range limits the draw to the vertices
            // this subset uses.
            r = device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, range.vertexStart, range.vertexCount,
                                              range.faceStart * 3, range.faceCount);
            if (Failed(r)) return r;
        }
        return kOk;
    }
    // No attribute table (the faces were never sorted): draw each run of faces carrying the id.
    const std::vector<FaceRun>& runs = FaceRuns();
    // The runs are ordered by id, so a binary search finds the first match and the rest follow it
    // directly.
    const auto first = std::lower_bound(runs.begin(), runs.end(), attribId,
                                        [](const FaceRun& run, uint32_t id) { return run.attribId < id; });
    for (auto run = first; run != runs.end() && run->attribId == attribId; ++run) {
        // Runs record no vertex range, so the whole vertex buffer is declared as used.
        r = device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, numVertices_, run->faceStart * 3,
                                          run->faceCount);
        if (Failed(r)) return r;
    }
    return kOk;
}

// Splits the faces into maximal runs of equal id, then orders the runs by id. Attributes 0 0 1 0
// give runs of id 0 at face 0 (2 faces), id 1 at face 2 and id 0 at face 3; after ordering, both
// runs of id 0 come first, so that subset takes two draws.
const std::vector<Mesh::FaceRun>& Mesh::FaceRuns() {
    if (faceRunsValid_) return faceRuns_;
    faceRuns_.clear();
    for (uint32_t face = 0; face < numFaces_;) {
        FaceRun run{attributes_[face], face, 0};
        while (face < numFaces_ && attributes_[face] == run.attribId) ++face;
        run.faceCount = face - run.faceStart;
        faceRuns_.push_back(run);
    }
    // Runs of one id stay in face order, so a subset is drawn in the order of its faces. An
    // insertion sort: stable, in place (no buffer to allocate), and there are few runs.
    for (size_t i = 1; i < faceRuns_.size(); ++i) {
        const FaceRun run = faceRuns_[i];
        size_t j = i;
        for (; j > 0 && faceRuns_[j - 1].attribId > run.attribId; --j) faceRuns_[j] = faceRuns_[j - 1];
        faceRuns_[j] = run;
    }
    faceRunsValid_ = true;
    return faceRuns_;
}

Result Mesh::CloneMeshFvf(uint32_t options, uint32_t fvf, Device* device, std::shared_ptr<Mesh>* clone) const {
    if (!clone) return kInvalidCall;
    if (!device) device = device_;
    std::shared_ptr<Mesh> m;
    // CreateFvf applies its limits to the new options too, so a mesh of 70000 vertices cannot be
    // cloned without kMesh32Bit.
    Result r = CreateFvf(numFaces_, numVertices_, options, fvf, device, &m);
    if (Failed(r)) return r;

    // Vertices: every component of the new format that the old one has is copied; the others are
    // zero, except a new diffuse colour, which is opaque white.
    const FvfLayout from = GetFvfLayout(fvf_);
    const FvfLayout to = GetFvfLayout(fvf);
    void* src = nullptr;
    void* dst = nullptr;
    r = vertexBuffer_->Lock(0, 0, &src, LockReadOnly);
    if (Failed(r)) return r;
    r = m->vertexBuffer_->Lock(0, 0, &dst, 0);
    if (Failed(r)) {
        // Without this the source would stay locked and a later lock on it would be refused.
        vertexBuffer_->Unlock();
        return r;
    }
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    auto copyPart = [&](const uint8_t* sv, uint8_t* dv, int32_t fromOff, int32_t toOff, uint32_t bytes) {
        // A negative offset means the format lacks the component. One missing only in the source
        // is left as the new buffer has it, which is zero for the memory buffers.
        if (toOff < 0) return;
        if (fromOff >= 0) std::memcpy(dv + toOff, sv + fromOff, bytes);
    };
    for (uint32_t v = 0; v < numVertices_; ++v) {
        const uint8_t* sv = s + static_cast<size_t>(v) * from.size;
        uint8_t* dv = d + static_cast<size_t>(v) * to.size;
        // Position: the common prefix.
        const uint32_t posBytes = std::min(from.positionCount, to.positionCount) * 4;
        std::memcpy(dv, sv, posBytes);
        copyPart(sv, dv, from.normal, to.normal, 12);
        copyPart(sv, dv, from.pointSize, to.pointSize, 4);
        if (to.diffuse >= 0) {
            if (from.diffuse >= 0) {
                std::memcpy(dv + to.diffuse, sv + from.diffuse, 4);
            } else {
                std::memcpy(dv + to.diffuse, &kFillDiffuse, 4);
            }
        }
        copyPart(sv, dv, from.specular, to.specular, 4);
        for (uint32_t t = 0; t < to.texCoordSets && t < from.texCoordSets; ++t) {
            // Sets of different widths share their leading floats: from 2 floats to 3, 8 bytes are
            // copied and the third float is not written.
            copyPart(sv, dv, from.texCoord[t], to.texCoord[t],
                     4 * std::min(from.texCoordFloats[t], to.texCoordFloats[t]));
        }
    }
    m->vertexBuffer_->Unlock();
    vertexBuffer_->Unlock();

    std::vector<uint32_t> indices;
    r = ReadIndices(indexBuffer_.get(), numFaces_ * 3, &indices);
    if (Failed(r)) return r;
    r = WriteIndices(m->indexBuffer_.get(), indices);
    if (Failed(r)) return r;
    m->attributes_ = attributes_;
    // CreateFvf already cached runs for the all-zero attributes, so they must be dropped before
    // the copied ones take effect.
    m->faceRunsValid_ = false;
    m->FaceRuns();
    // Face order, indices and vertex order are the same in the clone, so the ranges still hold.
    m->attributeTable_ = attributeTable_;
    *clone = std::move(m);
    return kOk;
}

Result Mesh::OptimizeInplace(uint32_t flags) {
    // Flags without the sort bit succeed and change nothing.
    if (!(flags & kMeshOptAttrSort)) return kOk;
    std::vector<uint32_t> indices;
    Result r = ReadIndices(indexBuffer_.get(), numFaces_ * 3, &indices);
    if (Failed(r)) return r;

    std::vector<uint32_t> order(numFaces_);
    std::iota(order.begin(), order.end(), 0u);
    // After the sort, order[f] is the old face that moves to place f, and faces of equal id keep
    // their order. Attributes 1 0 1 0 give the order 1 3 0 2 and a table with id 0 at faces 0 to 1
    // and id 1 at faces 2 to 3.
    std::stable_sort(order.begin(), order.end(),
                     [this](uint32_t a, uint32_t b) { return attributes_[a] < attributes_[b]; });
    std::vector<uint32_t> sortedIndices(indices.size());
    std::vector<uint32_t> sortedAttributes(numFaces_);
    for (uint32_t f = 0; f < numFaces_; ++f) {
        std::copy_n(indices.begin() + 3 * static_cast<size_t>(order[f]), 3,
                    sortedIndices.begin() + 3 * static_cast<size_t>(f));
        sortedAttributes[f] = attributes_[order[f]];
    }
    // The attributes are replaced only after this succeeds, so a refused lock leaves indices,
    // attributes and table matching each other.
    r = WriteIndices(indexBuffer_.get(), sortedIndices);
    if (Failed(r)) return r;
    attributes_ = std::move(sortedAttributes);
    faceRunsValid_ = false;
    FaceRuns();

    attributeTable_.clear();
    for (uint32_t f = 0; f < numFaces_;) {
        AttributeRange range;
        range.attribId = attributes_[f];
        range.faceStart = f;
        // The extremes start reversed so that the first index sets both. A subset using indices 4
        // to 9 gets vertexStart 4 and vertexCount 6; the vertices themselves are not moved.
        uint32_t lo = 0xFFFFFFFFu, hi = 0;
        while (f < numFaces_ && attributes_[f] == range.attribId) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t i = sortedIndices[3 * static_cast<size_t>(f) + k];
                lo = std::min(lo, i);
                hi = std::max(hi, i);
            }
            ++f;
        }
        range.faceCount = f - range.faceStart;
        range.vertexStart = lo;
        range.vertexCount = hi - lo + 1;
        attributeTable_.push_back(range);
    }
    return kOk;
}

// Works in two passes over the locked vertices: it adds each face's unit normal to its three
// corners, then normalises the sums. Every face with an area therefore weighs the same, whatever
// its size. Adjacency plays no part in the result.
Result ComputeNormals(Mesh* mesh, const uint32_t* /*adjacency*/) {
    if (!mesh) return kInvalidCall;
    const FvfLayout layout = GetFvfLayout(mesh->GetFvf());
    // The code below reads exactly three position floats from the start of each vertex.
    if (layout.normal < 0 || layout.positionCount != 3) return kInvalidCall;
    std::vector<uint32_t> indices;
    Result r = ReadIndices(mesh->GetIndexBuffer(), mesh->GetNumFaces() * 3, &indices);
    if (Failed(r)) return r;
    void* data = nullptr;
    r = mesh->LockVertexBuffer(0, &data);
    if (Failed(r)) return r;
    auto* bytes = static_cast<uint8_t*>(data);
    const uint32_t n = mesh->GetNumVertices();
    auto position = [&](uint32_t v) {
        Vector3 p;
        std::memcpy(&p, bytes + static_cast<size_t>(v) * layout.size, sizeof p);
        return p;
    };
    std::vector<Vector3> sums(n);
    for (size_t f = 0; f + 2 < indices.size(); f += 3) {
        const uint32_t a = indices[f], b = indices[f + 1], c = indices[f + 2];
        // A face that refers past the last vertex is skipped, as its position and sum would lie
        // outside the arrays.
        if (a >= n || b >= n || c >= n) continue;
        // For corners (0,0,0), (0,1,0) and (1,0,0) the edges are (0,1,0) and (1,0,0), and the
        // cross product is (0,0,-1), towards a viewer who looks along +z.
        const Vector3 pa = position(a), pb = position(b), pc = position(c);
        const Vector3 e1{pb.x - pa.x, pb.y - pa.y, pb.z - pa.z};
        const Vector3 e2{pc.x - pa.x, pc.y - pa.y, pc.z - pa.z};
        // Clockwise faces are the front in the left-handed frame: cross(e1, e2) points outward.
        Vector3 normal{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const float len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        // A face without area has no direction, and dividing by its zero length would spread NaN
        // to its corners.
        if (len == 0.0f) continue;
        normal = {normal.x / len, normal.y / len, normal.z / len};
        for (uint32_t v : {a, b, c}) {
            sums[v].x += normal.x;
            sums[v].y += normal.y;
            sums[v].z += normal.z;
        }
    }
    for (uint32_t v = 0; v < n; ++v) {
        Vector3 normal = sums[v];
        const float len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        // A vertex with no usable face, or whose face normals cancel out, gets a zero normal.
        if (len > 0.0f) normal = {normal.x / len, normal.y / len, normal.z / len};
        std::memcpy(bytes + static_cast<size_t>(v) * layout.size + layout.normal, &normal, sizeof normal);
    }
    return mesh->UnlockVertexBuffer();
}

}  // namespace gfx
