/*
 * Decides from vertex and index memory whether a draw can be skipped. The range function finds
 * which vertices the draw reads, and the view test boxes their positions, transforms the eight
 * corners and looks for one clip plane that has them all on its far side. Whatever cannot be
 * established yields false, which means the draw is kept. Both functions only read the buffers and
 * make no GL calls.
 */
#include "platform/graphics/GlDrawCull.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/graphics/GlResources.h"
#include "platform/graphics/MathUtil.h"
#include "platform/graphics/VertexLayout.h"

namespace gfx {

bool DrawVertexRange(const GlCommand& c, const GlDrawSnapshot& s, uint32_t* lo, uint32_t* hi) {
    const auto* vb = static_cast<const GlVertexBuffer*>(s.streamBuffers[0]);
    const uint32_t stride = s.streamStrides[0];
    // A different version means the memory was rewritten after the draw was recorded, so a range
    // found now would describe other data.
    if (!vb || stride == 0 || vb->IsLocked() || vb->Version() != s.streamVersions[0]) return false;
    const uint64_t vertexCount = vb->GetSize() / stride;
    const uint64_t n = 3ull * c.count;
    uint64_t first = 0, last = 0;
    if (c.kind == GlCommand::kDraw) {
        first = c.start;
        // For n == 0 this can wrap below zero; the check at the end rejects that case before the
        // value is used.
        last = c.start + n - 1;
    } else if (c.kind == GlCommand::kDrawIndexed) {
        const auto* ib = static_cast<const GlIndexBuffer*>(s.indices);
        if (!ib || ib->IsLocked() || ib->Version() != s.indicesVersion) return false;
        if (c.start + n > ib->IndexCount()) return false;
        uint32_t minIndex = UINT32_MAX, maxIndex = 0;
        if (ib->IndexSize() == 2) {
            const auto* p = reinterpret_cast<const uint16_t*>(ib->Data()) + c.start;
            for (uint64_t k = 0; k < n; ++k) {
                minIndex = std::min<uint32_t>(minIndex, p[k]);
                maxIndex = std::max<uint32_t>(maxIndex, p[k]);
            }
        } else {
            const auto* p = reinterpret_cast<const uint32_t*>(ib->Data()) + c.start;
            for (uint64_t k = 0; k < n; ++k) {
                minIndex = std::min(minIndex, p[k]);
                maxIndex = std::max(maxIndex, p[k]);
            }
        }
        // Added in 64 bits so that a large base cannot wrap back into range. Base 100 with indices
        // 0 to 3 gives vertices 100 to 103.
        first = static_cast<uint64_t>(s.baseVertexIndex) + minIndex;
        last = static_cast<uint64_t>(s.baseVertexIndex) + maxIndex;
    } else {
        return false;
    }
    // `first` never exceeds `last`, so checking `last` covers both. The outputs are written only
    // on success.
    if (n == 0 || last >= vertexCount) return false;
    *lo = static_cast<uint32_t>(first);
    *hi = static_cast<uint32_t>(last);
    return true;
}

bool OutsideView(const GlCommand& c, const GlDrawSnapshot& s, float pixelOffsetX, float pixelOffsetY) {
    // A vertex shader may compute positions in its own way, so the buffer does not tell where they
    // land.
    if (IsShaderHandle(s.vertexShader)) return false;
    const FvfLayout layout = GetFvfLayout(s.vertexShader);
    // The stride must cover the whole layout, which keeps the three floats read at the start of
    // each vertex inside the buffer.
    if (layout.transformed || layout.positionCount != 3 || s.streamStrides[0] < layout.size) return false;
    uint32_t lo = 0, hi = 0;
    if (!DrawVertexRange(c, s, &lo, &hi)) return false;

    // The box around the positions; a position that is not a finite number gives no box.
    const auto* vb = static_cast<const GlVertexBuffer*>(s.streamBuffers[0]);
    const uint32_t stride = s.streamStrides[0];
    float low[3], high[3];
    for (int k = 0; k < 3; ++k) {
        low[k] = std::numeric_limits<float>::infinity();
        high[k] = -std::numeric_limits<float>::infinity();
    }
    const uint8_t* bytes = vb->Data() + static_cast<size_t>(lo) * stride;
    for (uint32_t v = lo; v <= hi; ++v, bytes += stride) {
        float p[3];
        // Copied rather than cast, since the stride does not guarantee float alignment.
        std::memcpy(p, bytes, sizeof p);
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(low[k]) || !std::isfinite(high[k])) return false;
    }

    // The matrix the vertex program is given (row vectors: clip = (x, y, z, 1) * M).
    Matrix m;
    MatrixMultiply(&m, &s.World(), &s.View());
    MatrixMultiply(&m, &m, &s.Projection());
    unsigned outside = 0x3F;  // planes every corner so far lies beyond
    for (int corner = 0; corner < 8 && outside; ++corner) {
        // Each bit of `corner` picks the low or high side of one axis: corner 5 is high x, low y,
        // high z.
        const double p[4] = {(corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1],
                             (corner & 4) ? high[2] : low[2], 1.0};
        double clip[4], size = 0;
        for (int j = 0; j < 4; ++j) {
            clip[j] = 0;
            for (int i = 0; i < 4; ++i) {
                const double term = p[i] * m.m[i][j];
                clip[j] += term;
                size += std::fabs(term);
            }
        }
        const double w = clip[3];
        const double x = clip[0] + pixelOffsetX * w, y = clip[1] + pixelOffsetY * w, z = clip[2];
        // The program works in floats: what it gives may differ from these by some units of
        // 2^-24 of the terms' size; a corner counts as outside only well beyond that.
        const double margin = 1e-5 * (size + std::fabs(w));
        // The planes are tested without dividing by w, so corners with zero or negative w need no
        // special case. Each test is linear, so if all eight corners lie beyond a plane, the whole
        // box does.
        unsigned planes = 0;
        if (x - w > margin) planes |= 1;
        if (-x - w > margin) planes |= 2;
        if (y - w > margin) planes |= 4;
        if (-y - w > margin) planes |= 8;
        if (-z > margin) planes |= 16;  // depth runs from 0 to w before GL's own range is made
        if (z - w > margin) planes |= 32;
        // Masks 1 and 1|4 leave 1; a following 4 leaves 0 and ends the loop. A box beyond
        // different planes at different corners is therefore kept.
        outside &= planes;
    }
    return outside != 0;
}

}  // namespace gfx
