/*
 * Checks the material, light and cross product helpers with small hand-worked values, including
 * what they do to fields already filled in.
 */
#include <gtest/gtest.h>

#include "platform/graphics/DeviceRecords.h"

namespace {

TEST(DeviceRecords, FillMaterialClearsAndSetsDiffuseAndAmbient) {
    gfx::Material material;
    // Stale values that must be gone afterwards, since the result is compared with a fresh
    // material.
    material.specular = {1, 2, 3, 4};
    material.power = 9;
    FillMaterial(&material, 0.1f, 0.2f, 0.3f, 0.4f);
    gfx::Material expected;
    expected.diffuse = expected.ambient = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(material, expected);
}

TEST(DeviceRecords, FillLight) {
    gfx::Light light;
    light.theta = 5;
    FillLight(&light, gfx::LightType::Directional, 0, -2, 0);
    EXPECT_EQ(light.type, gfx::LightType::Directional);
    EXPECT_EQ(light.diffuse, (gfx::ColorValue{1, 1, 1, 0}));
    // The direction is normalised, from (0, -2, 0) to length 1, while the position keeps the
    // values as given.
    EXPECT_FLOAT_EQ(light.direction.y, -1.0f);
    EXPECT_FLOAT_EQ(light.direction.x, 0.0f);
    EXPECT_FLOAT_EQ(light.position.y, -2.0f);
    EXPECT_FLOAT_EQ(light.range, 1000.0f);
    EXPECT_EQ(light.theta, 0.0f);
    EXPECT_EQ(light.specular, gfx::ColorValue{});
}

TEST(DeviceRecords, CrossProductMayAliasItsInputs) {
    gfx::Vector3 a{1, 2, 3};
    const gfx::Vector3 b{4, 5, 6};
    gfx::Vector3 out;
    CrossProduct(&out, &a, &b);
    EXPECT_EQ(out.x, -3.0f);
    EXPECT_EQ(out.y, 6.0f);
    EXPECT_EQ(out.z, -3.0f);
    // Writing x straight into a would spoil the later components, which still need the old a.x.
    CrossProduct(&a, &a, &b);
    EXPECT_EQ(a.x, -3.0f);
    EXPECT_EQ(a.y, 6.0f);
    EXPECT_EQ(a.z, -3.0f);
}

}  // namespace
