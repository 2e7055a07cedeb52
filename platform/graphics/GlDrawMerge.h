#pragma once

// Merged draws of the OpenGL device. A run of consecutive fixed-function draws that share every
// state but either the world matrix or the material, and the buffers they read, is sent as one
// multi-draw: the program takes what differs from uniform arrays at the draw number, and draws
// whose vertices sit in separate buffers have them copied into one stream, their indices rebased
// onto it (draws of one vertex and index buffer are drawn from those). Every vertex goes through
// the arithmetic its own draw would have given it and the triangles keep their order, so the
// picture is the same, with the state set up once for the run instead of once a draw. A run never
// varies both: llvmpipe reads an array at the draw number lane by lane, so only what differs is
// read from arrays.
//
// Vertices and indices are read from the buffers' memory, so a draw joins a run only when its
// buffers still hold what it saw (their content versions are the draw's) and are not locked.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/GlFixedProgram.h"
#include "platform/graphics/GlFrameRecord.h"
#include "platform/graphics/VertexLayout.h"

namespace gfx {

struct GlMergedRun {
    size_t first = 0;                           // the command of the run's first draw
    std::vector<const GlDrawSnapshot*> draws;   // the states of its draws, in order
    MergedVaries varies = MergedVaries::World;  // the rest is the first draw's for all
    // Whether its draws all read one vertex and one index buffer: they are then drawn from those
    // (indexOffsets into that index buffer, with baseVertices) and nothing is copied.
    bool direct = false;
    uintptr_t vertexOffset = 0;  // otherwise: where its vertices are in the stream, in bytes
    // Each draw's indices: how many, and where (bytes) in the index stream (32-bit) or its own.
    std::vector<int32_t> indexCounts;
    std::vector<const void*> indexOffsets;
    std::vector<int32_t> baseVertices;  // direct runs
};

class GlDrawMerger {
public:
    // Whether draws with that state may be merged (a build for such a run exists).
    using Accept = std::function<bool(const GlDrawSnapshot&, const FvfLayout&, MergedVaries)>;

    // Finds the runs among the frame's commands from `from` on, at most `maxDraws` draws each
    // (none when below 2), and fills the vertex and index streams for them. Draws marked in
    // `dropped` (one flag a command from `from` on) are left out of runs, which pass over them.
    void Plan(const GlFrameRecord& frame, size_t from, uint32_t maxDraws, const Accept& accept,
              const std::vector<bool>& dropped);
    // The run whose first draw is command `i`, or nullptr.
    const GlMergedRun* RunAt(size_t i) const;
    // Whether command `i` is drawn as part of a run (its first draw included).
    bool InRun(size_t i) const { return i >= from_ && i - from_ < runOf_.size() && runOf_[i - from_] >= 0; }

    const std::vector<uint8_t>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    bool Empty() const { return runs_.empty(); }

private:
    // Appends a draw's vertices and its rebased indices to the streams of `run`.
    void Append(const GlCommand& c, const GlDrawSnapshot& s, GlMergedRun* run);

    size_t from_ = 0;
    std::vector<int32_t> runOf_;  // per command from `from_`: its run, or -1
    std::vector<GlMergedRun> runs_;
    std::vector<uint8_t> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace gfx
