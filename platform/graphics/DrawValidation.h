#pragma once

// The checks every draw passes before a device draws it, shared by the devices so that both
// accept and refuse the same draws. A draw must run inside a scene, draw a triangle list, have a
// vertex format with a position or a known vertex shader, have every stream that format or the
// shader's declaration reads set with a non-zero stride, and read only vertices inside those
// streams' buffers; an indexed draw also needs the bound index buffer to hold its indices, and
// both its nominal vertex range and the indices it really reads must stay inside the streams.
// Failures are kInvalidCall.

#include <cstdint>

#include "platform/graphics/DeviceState.h"
#include "platform/graphics/VertexDeclaration.h"

namespace gfx {

// `declaration` is the current vertex shader's: nullptr when the selection is a vertex format
// code, or a shader handle the device does not know.
Result CheckDrawPrimitive(const DeviceState& state, bool inScene, const VertexDeclaration* declaration,
                          PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
Result CheckDrawIndexedPrimitive(const DeviceState& state, bool inScene, const VertexDeclaration* declaration,
                                 PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                 uint32_t primitiveCount);

}  // namespace gfx
