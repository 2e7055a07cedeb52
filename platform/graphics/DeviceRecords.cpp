/*
 * Fills material and light records and computes cross products, overwriting the whole output each
 * time.
 */
#include "platform/graphics/DeviceRecords.h"

#include "platform/graphics/MathUtil.h"

void FillMaterial(gfx::Material* material, float r, float g, float b, float a) {
    *material = gfx::Material{};
    material->diffuse = {r, g, b, a};
    material->ambient = {r, g, b, a};
}

void FillLight(gfx::Light* light, gfx::LightType type, float x, float y, float z) {
    *light = gfx::Light{};
    light->type = type;
    light->diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    const gfx::Vector3 direction{x, y, z};
    gfx::Vec3Normalize(&light->direction, &direction);
    // Takes the vector as given: (0, 0, 5) gives direction (0, 0, 1) but position (0, 0, 5).
    light->position = direction;
    light->range = 1000.0f;
}

void CrossProduct(gfx::Vector3* out, const gfx::Vector3* a, const gfx::Vector3* b) {
    // Worked out in full before out is written, since out may alias an input.
    const gfx::Vector3 result{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = result;
}
