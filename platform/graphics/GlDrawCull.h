#pragma once

// Draws that cannot reach a pixel. A fixed-function draw of untransformed vertices whose
// vertices all lie beyond one plane of the view volume is clipped away whole by GL, yet a
// software rasteriser still shades, clips and sets up each of its triangles; such a draw is
// left out before GL sees it. The test takes the box around the vertices the draw reads (from
// the buffers' memory, while they still hold what it saw) through the draw's own matrices, with
// a margin well beyond the float rounding of the vertex program, so a draw is left out only
// where GL would draw nothing of it.

#include <cstdint>

#include "platform/graphics/GlFrameRecord.h"

namespace gfx {

// The vertices a draw reads, [lo, hi] in its vertex buffer; false when its buffers no longer
// hold what it saw (or are locked) or it reads outside them.
bool DrawVertexRange(const GlCommand& c, const GlDrawSnapshot& s, uint32_t* lo, uint32_t* hi);

// Whether draw `c` with state `s` lies wholly outside the view volume. `pixelOffsetX` and
// `pixelOffsetY` are what the vertex program adds to x and y per unit of w.
bool OutsideView(const GlCommand& c, const GlDrawSnapshot& s, float pixelOffsetX, float pixelOffsetY);

}  // namespace gfx
