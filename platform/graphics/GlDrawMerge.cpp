#include "platform/graphics/GlDrawMerge.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/GlDrawCull.h"
#include "platform/graphics/GlResources.h"

namespace gfx {

namespace {

bool IsDraw(const GlCommand& c) { return c.kind == GlCommand::kDraw || c.kind == GlCommand::kDrawIndexed; }

template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything but the world matrix, the material and the buffers read: what a merged draw sets
// once for all of its draws.
bool SameRunState(const GlDrawSnapshot& a, const GlDrawSnapshot& b) {
    return Same(a.renderStates, b.renderStates) && Same(a.stage0, b.stage0) && Same(a.view, b.view) &&
           Same(a.projection, b.projection) && Same(a.lights, b.lights) && Same(a.lightEnabled, b.lightEnabled) &&
           a.texture == b.texture && a.textureVersion == b.textureVersion && a.vertexShader == b.vertexShader &&
           a.streamStrides[0] == b.streamStrides[0];
}

// Whether a draw can be drawn from the streams: fixed-function, untransformed vertices, buffers
// that still hold what it saw.
bool Candidate(const GlCommand& c, const GlDrawSnapshot& s) {
    if (!IsDraw(c) || IsShaderHandle(s.vertexShader)) return false;
    const FvfLayout layout = GetFvfLayout(s.vertexShader);
    if (layout.transformed || layout.positionCount != 3 || s.streamStrides[0] < layout.size) return false;
    uint32_t lo = 0, hi = 0;
    return DrawVertexRange(c, s, &lo, &hi);
}

// Whether `s` can join a run that starts with `first` and in which `varies` differs (or, for the
// second draw, sets what differs); never both.
bool Joins(const GlDrawSnapshot& first, const GlDrawSnapshot& s, size_t members, MergedVaries* varies) {
    if (!SameRunState(first, s)) return false;
    const bool world = !Same(first.world, s.world), material = !Same(first.material, s.material);
    if (world && material) return false;
    if (members == 1) {
        *varies = material ? MergedVaries::Material : MergedVaries::World;
        return true;
    }
    return *varies == MergedVaries::World ? !material : !world;
}

}  // namespace

void GlDrawMerger::Plan(const GlFrameRecord& frame, size_t from, uint32_t maxDraws, const Accept& accept,
                        const std::vector<bool>& dropped) {
    const std::vector<GlCommand>& commands = frame.Commands();
    from_ = from;
    runOf_.assign(commands.size() > from ? commands.size() - from : 0, -1);
    runs_.clear();
    vertices_.clear();
    indices_.clear();
    if (maxDraws < 2) return;

    std::vector<size_t> members;
    for (size_t i = from; i < commands.size();) {
        const GlCommand& c = commands[i];
        // Only a draw has a snapshot: another command's index points elsewhere.
        if (!IsDraw(c) || dropped[i - from] || !Candidate(c, frame.Snapshot(c))) {
            ++i;
            continue;
        }
        const GlDrawSnapshot& first = frame.Snapshot(c);
        members.assign(1, i);
        MergedVaries varies = MergedVaries::World;
        for (size_t j = i + 1; j < commands.size() && members.size() < maxDraws; ++j) {
            const GlCommand& next = commands[j];
            // Uploads are sent in order, and the run reads none of them; dropped draws draw nothing.
            if (next.kind == GlCommand::kUpload || (IsDraw(next) && dropped[j - from])) continue;
            if (!IsDraw(next)) break;
            const GlDrawSnapshot& s = frame.Snapshot(next);
            if (!Joins(first, s, members.size(), &varies) || !Candidate(next, s)) break;
            members.push_back(j);
        }
        if (members.size() < 2 || !accept(first, GetFvfLayout(first.vertexShader), varies)) {
            ++i;
            continue;
        }
        GlMergedRun run;
        run.first = i;
        run.varies = varies;
        run.vertexOffset = vertices_.size();
        run.direct = std::all_of(members.begin(), members.end(), [&](size_t m) {
            const GlDrawSnapshot& s = frame.Snapshot(commands[m]);
            return commands[m].kind == GlCommand::kDrawIndexed && s.streamBuffers[0] == first.streamBuffers[0] &&
                   s.indices == first.indices;
        });
        for (size_t m : members) {
            const GlCommand& d = commands[m];
            const GlDrawSnapshot& s = frame.Snapshot(d);
            if (run.direct) {
                const auto* ib = static_cast<const GlIndexBuffer*>(s.indices);
                run.draws.push_back(&s);
                run.indexCounts.push_back(static_cast<int32_t>(3 * d.count));
                run.indexOffsets.push_back(
                    reinterpret_cast<const void*>(static_cast<uintptr_t>(d.start) * ib->IndexSize()));
                run.baseVertices.push_back(static_cast<int32_t>(s.baseVertexIndex));
            } else {
                Append(d, s, &run);
            }
            runOf_[m - from] = static_cast<int32_t>(runs_.size());
        }
        runs_.push_back(std::move(run));
        i = members.back() + 1;
    }
}

void GlDrawMerger::Append(const GlCommand& c, const GlDrawSnapshot& s, GlMergedRun* run) {
    uint32_t lo = 0, hi = 0;
    DrawVertexRange(c, s, &lo, &hi);  // checked when the draw joined the run
    const uint32_t stride = s.streamStrides[0];
    const auto* vb = static_cast<const GlVertexBuffer*>(s.streamBuffers[0]);
    // The run's vertices so far: where this draw's first vertex lands.
    const uint32_t base = static_cast<uint32_t>((vertices_.size() - run->vertexOffset) / stride);
    const size_t count = static_cast<size_t>(hi) - lo + 1;
    const uint8_t* bytes = vb->Data() + static_cast<size_t>(lo) * stride;
    vertices_.insert(vertices_.end(), bytes, bytes + count * stride);
    const uint32_t n = 3 * c.count;
    run->draws.push_back(&s);
    run->indexCounts.push_back(static_cast<int32_t>(n));
    run->indexOffsets.push_back(reinterpret_cast<const void*>(indices_.size() * sizeof(uint32_t)));
    if (c.kind == GlCommand::kDraw) {
        for (uint32_t k = 0; k < n; ++k) indices_.push_back(base + k);
        return;
    }
    const auto* ib = static_cast<const GlIndexBuffer*>(s.indices);
    // The draw's vertex v is at base + (baseVertexIndex + v - lo) in the run.
    const uint32_t shift = s.baseVertexIndex - lo + base;
    if (ib->IndexSize() == 2) {
        const auto* p = reinterpret_cast<const uint16_t*>(ib->Data()) + c.start;
        for (uint32_t k = 0; k < n; ++k) indices_.push_back(p[k] + shift);
    } else {
        const auto* p = reinterpret_cast<const uint32_t*>(ib->Data()) + c.start;
        for (uint32_t k = 0; k < n; ++k) indices_.push_back(p[k] + shift);
    }
}

const GlMergedRun* GlDrawMerger::RunAt(size_t i) const {
    if (!InRun(i)) return nullptr;
    const GlMergedRun& run = runs_[static_cast<size_t>(runOf_[i - from_])];
    return run.first == i ? &run : nullptr;
}

}  // namespace gfx
