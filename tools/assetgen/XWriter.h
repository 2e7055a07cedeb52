// Writes models as text `.x` files (format 0303, 32-bit floats) with the standard templates:
// Frame, FrameTransformMatrix, Mesh, MeshNormals, MeshTextureCoords, MeshVertexColors,
// MeshMaterialList, Material, TextureFilename, AnimationSet, Animation, AnimationKey.
#pragma once

#include <string>

#include "Mesh.h"

namespace assetgen {

// Fixed formatting of one float: six decimals, never "-0.000000".
std::string FormatFloat(float v);

std::string WriteXFile(const Model& model);

}  // namespace assetgen
