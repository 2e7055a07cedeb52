#pragma once

// Filling the device's material and light records, and the vector cross product.

#include "platform/graphics/Types.h"

// Clears the material, then sets diffuse and ambient to (r, g, b, a).
void FillMaterial(gfx::Material* material, float r, float g, float b, float a);

// Clears the light; white diffuse (alpha 0), direction = normalised (x, y, z), position
// (x, y, z), range 1000.
void FillLight(gfx::Light* light, gfx::LightType type, float x, float y, float z);

// out = a x b; out may be a or b.
void CrossProduct(gfx::Vector3* out, const gfx::Vector3* a, const gfx::Vector3* b);
