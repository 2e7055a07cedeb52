#include "Assets.h"

namespace assetgen {

// The boss parts' key-mesh blend, on the register interface of the morph draw: v0..v2 are the
// three key positions, v3..v5 the colours of the declaration (not used here), c[2] the weights,
// c[4]..c[7] the rows of the transposed world-view-projection matrix, c[21] the material's
// diffuse colour and c[1] = (1, 0.5, 0.2, 0.05).
std::string MorphVertexShader() {
    return R"(#version 330 core
// Helixmere morph shader: blends three key meshes and colours them with the material.
layout(location = 0) in vec4 v0;
layout(location = 1) in vec4 v1;
layout(location = 2) in vec4 v2;
layout(location = 3) in vec4 v3;
layout(location = 4) in vec4 v4;
layout(location = 5) in vec4 v5;

uniform vec4 c[96];

out vec4 oD0;

void main() {
  // Weighted sum of the three key positions.
  vec4 p = vec4(c[2].x * v0.xyz + c[2].y * v1.xyz + c[2].z * v2.xyz, 1.0);
  gl_Position = vec4(dot(p, c[4]), dot(p, c[5]), dot(p, c[6]), dot(p, c[7]));
  // The material's colour, half bright at the base of the part and full at height 1.
  float shade = c[1].y + c[1].y * clamp(p.y * c[1].x, 0.0, 1.0);
  oD0 = vec4(c[21].rgb * shade, c[21].a);
}
)";
}

}  // namespace assetgen
