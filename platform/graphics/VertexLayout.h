#pragma once

// Byte layout of a flexible vertex format: where each component sits inside one vertex.

#include <cstdint>

namespace gfx {

struct FvfLayout {
    uint32_t size = 0;           // bytes per vertex
    bool transformed = false;    // XYZRHW: screen-space position with reciprocal w
    uint32_t positionCount = 0;  // floats of the position (3, or 4 with RHW); 0 without position
    int32_t normal = -1;         // byte offsets, -1 when absent
    int32_t pointSize = -1;
    int32_t diffuse = -1;
    int32_t specular = -1;
    uint32_t texCoordSets = 0;
    int32_t texCoord[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t texCoordFloats[8] = {};
};

FvfLayout GetFvfLayout(uint32_t fvf);

}  // namespace gfx
