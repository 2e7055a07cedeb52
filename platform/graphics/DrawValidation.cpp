#include "platform/graphics/DrawValidation.h"

#include <array>

#include "platform/graphics/MemoryResources.h"
#include "platform/graphics/VertexLayout.h"

namespace gfx {

namespace {

// The streams a draw reads and the bytes of each vertex it reads from them.
struct StreamReads {
    struct Read {
        uint32_t stream;
        uint32_t extent;
    };
    std::array<Read, kMaxStreams> reads{};
    uint32_t count = 0;
};

Result FindStreamReads(const DeviceState& state, const VertexDeclaration* declaration, StreamReads* out) {
    const uint32_t vs = state.VertexShader();
    if (IsShaderHandle(vs)) {
        if (!declaration) return kInvalidCall;
        for (uint32_t s = 0; s < kMaxStreams; ++s) {
            const uint32_t extent = declaration->StreamExtent(s);
            if (extent > 0) out->reads[out->count++] = {s, extent};
        }
    } else {
        const FvfLayout layout = GetFvfLayout(vs);
        if (layout.positionCount == 0) return kInvalidCall;
        out->reads[out->count++] = {0, layout.size};
    }
    for (uint32_t i = 0; i < out->count; ++i) {
        const StreamSource& s = state.Stream(out->reads[i].stream);
        if (!s.buffer || s.stride == 0) return kInvalidCall;
    }
    return kOk;
}

// Vertices first .. first + count - 1 must be whole vertices of every stream read, and the last
// one's bytes must lie inside the buffer even where the stride is shorter than what is read.
Result CheckVertexRange(const DeviceState& state, const StreamReads& reads, uint64_t first, uint64_t count) {
    if (count == 0) return kOk;
    const uint64_t last = first + count - 1;
    for (uint32_t i = 0; i < reads.count; ++i) {
        const StreamSource& s = state.Stream(reads.reads[i].stream);
        const uint64_t size = s.buffer->GetSize();
        if ((last + 1) * s.stride > size || last * s.stride + reads.reads[i].extent > size) return kInvalidCall;
    }
    return kOk;
}

}  // namespace

Result CheckDrawPrimitive(const DeviceState& state, bool inScene, const VertexDeclaration* declaration,
                          PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!inScene || type != PrimitiveType::TriangleList) return kInvalidCall;
    StreamReads reads;
    const Result r = FindStreamReads(state, declaration, &reads);
    if (Failed(r)) return r;
    return CheckVertexRange(state, reads, startVertex, 3ull * primitiveCount);
}

Result CheckDrawIndexedPrimitive(const DeviceState& state, bool inScene, const VertexDeclaration* declaration,
                                 PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                 uint32_t primitiveCount) {
    if (!inScene || type != PrimitiveType::TriangleList) return kInvalidCall;
    const auto* ib = dynamic_cast<const MemoryIndexBuffer*>(state.Indices());
    if (!ib) return kInvalidCall;
    const uint64_t count = 3ull * primitiveCount;
    if (startIndex + count > ib->IndexCount()) return kInvalidCall;
    StreamReads reads;
    Result r = FindStreamReads(state, declaration, &reads);
    if (Failed(r)) return r;
    const uint64_t base = state.BaseVertexIndex();
    r = CheckVertexRange(state, reads, base + minIndex, numVertices);
    if (Failed(r) || count == 0) return r;
    // The whole buffer's largest index usually proves the draw safe; otherwise look at the range.
    r = CheckVertexRange(state, reads, base, 1ull + ib->MaxIndex());
    if (Succeeded(r)) return r;
    return CheckVertexRange(state, reads, base, 1ull + ib->MaxIndexIn(startIndex, static_cast<uint32_t>(count)));
}

}  // namespace gfx
