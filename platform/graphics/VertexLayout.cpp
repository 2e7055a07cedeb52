/*
 * Turns the bits of a flexible vertex format into byte offsets inside one vertex. A running offset
 * starts behind the position, moves past the optional fields the format flags, then past the
 * texture coordinate sets, and ends as the vertex size. Each offset depends on what was placed
 * before it, so the order of these steps is the layout itself.
 */
#include "platform/graphics/VertexLayout.h"

#include "platform/graphics/Mesh.h"

namespace gfx {

namespace {

// These three bits hold one code, not separate flags, so the switch compares them as a whole.
constexpr uint32_t kPositionMask = 0x00E;
constexpr uint32_t kPointSize = 0x020;
constexpr uint32_t kTexCountMask = 0xF00;
constexpr uint32_t kTexCountShift = 8;

// Floats per texture coordinate set, from the two format bits of the set (0: 2, 1: 3, 2: 4, 3: 1).
constexpr uint32_t kTexCoordFloats[4] = {2, 3, 4, 1};

}  // namespace

FvfLayout GetFvfLayout(uint32_t fvf) {
    FvfLayout layout;
    uint32_t offset = 0;
    switch (fvf & kPositionMask) {
        case 0x002:
            layout.positionCount = 3;
            offset = 12;
            break;  // XYZ
        case 0x004:
            layout.positionCount = 4;
            offset = 16;
            layout.transformed = true;
            break;  // XYZRHW
        case 0x006:
        case 0x008:
        case 0x00A:
        case 0x00C:
        case 0x00E: {
            // XYZ with 1 to 5 blend weights of 4 bytes each.
            layout.positionCount = 3;
            // Code 0x006 gives 1 weight and an offset of 16; 0x00E gives 5 weights and 32.
            const uint32_t weights = ((fvf & kPositionMask) - 0x004) / 2;
            offset = 12 + 4 * weights;
            break;
        }
        default: break;
    }
    // The optional fields after the position, in their order in the vertex.
    struct Field {
        uint32_t flag;
        int32_t FvfLayout::*offset;
        uint32_t bytes;
    };
    static constexpr Field kFields[] = {
        {FvfNormal, &FvfLayout::normal, 12},
        {kPointSize, &FvfLayout::pointSize, 4},
        {FvfDiffuse, &FvfLayout::diffuse, 4},
        {FvfSpecular, &FvfLayout::specular, 4},
    };
    for (const Field& field : kFields) {
        if ((fvf & field.flag) == 0) continue;
        layout.*field.offset = static_cast<int32_t>(offset);
        offset += field.bytes;
    }
    uint32_t sets = (fvf & kTexCountMask) >> kTexCountShift;
    // The four-bit count can reach 15, but the layout's arrays hold 8 sets.
    if (sets > 8) sets = 8;
    layout.texCoordSets = sets;
    for (uint32_t i = 0; i < sets; ++i) {
        // Set i has its two format bits at 16 + 2 * i. Format 0x102 has a 12-byte position and one
        // set of 2 floats at offset 12, so its size is 20.
        const uint32_t floats = kTexCoordFloats[(fvf >> (16 + 2 * i)) & 3];
        layout.texCoord[i] = static_cast<int32_t>(offset);
        layout.texCoordFloats[i] = floats;
        offset += 4 * floats;
    }
    layout.size = offset;
    return layout;
}

uint32_t GetFvfVertexSize(uint32_t fvf) { return GetFvfLayout(fvf).size; }

}  // namespace gfx
