#pragma once

// What the OpenGL device sets up for a draw and how it issues it: the render states as GL
// state, the vertex attributes from a vertex format or a shader's declaration, stage 0's texture
// and sampler, and the draw calls. Every draw sets all of it, since the overlay changes GL
// state between frames. The draw has been validated before any of this runs.

#include <epoxy/gl.h>

#include <cstdint>

#include "platform/graphics/GlFrameRecord.h"
#include "platform/graphics/GlResources.h"
#include "platform/graphics/VertexDeclaration.h"
#include "platform/graphics/VertexLayout.h"

namespace gfx {

// Depth test, blending, culling, fill mode and colour mask.
void ApplyRasterState(const GlDrawSnapshot& state);
// The fixed-function program's attributes (position, normal, diffuse, texture coordinates) from
// the vertex format in stream 0; absent components read their defaults.
void BindFixedInputs(GLuint vertexArray, const GlDrawSnapshot& state, const FvfLayout& layout);
// The same from vertices at `offset` in `buffer`, reading the texture coordinate set the stage's
// TEXCOORDINDEX names.
void BindFixedInputsAt(GLuint vertexArray, GLuint buffer, uintptr_t offset, uint32_t stride, const FvfLayout& layout,
                       uint32_t texCoordIndex);
// Input registers from the streams the declaration names; the others read (0, 0, 0, 1).
void BindDeclarationInputs(GLuint vertexArray, const GlDrawSnapshot& state, const VertexDeclaration& declaration);
// Stage 0's texture on unit 0 with its filters and addressing.
void BindStage0Texture(GLuint sampler, const GlDrawSnapshot& state);

void DrawTriangles(uint32_t startVertex, uint32_t primitiveCount);
void DrawIndexedTriangles(const GlIndexBuffer& indices, uint32_t baseVertex, uint32_t startIndex,
                          uint32_t primitiveCount);

}  // namespace gfx
