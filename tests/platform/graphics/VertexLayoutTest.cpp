#include <gtest/gtest.h>

#include "platform/graphics/Mesh.h"
#include "platform/graphics/VertexLayout.h"

namespace gfx {
namespace {

TEST(VertexLayout, SizesOfFormatsTable) {
    const struct {
        uint32_t fvf;
        uint32_t size;
    } cases[] = {
        {FvfXyz, 12},
        {0x52, 28},                              // xyz normal diffuse (key meshes)
        {0x112, 32},                             // xyz normal tex1 (loaded meshes)
        {0x152, 36},                             // effect sprites
        {FvfXyzRhw | FvfDiffuse | FvfTex1, 28},  // font
        {FvfXyz | FvfDiffuse | FvfSpecular, 20},
        {FvfXyz | FvfTex2, 28},
        {FvfXyz | FvfTex1 | (1u << 16), 24},  // one set of three coordinates
        {FvfXyz | FvfTex2 | (3u << 18), 24},  // second set of one coordinate
        {0x006 | FvfNormal, 28},              // one blend weight
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFvfVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

TEST(VertexLayout, OffsetsOfSpriteAndFontFormats) {
    const FvfLayout sprite = GetFvfLayout(0x152);
    EXPECT_EQ(sprite.normal, 12);
    EXPECT_EQ(sprite.diffuse, 24);
    EXPECT_EQ(sprite.texCoord[0], 28);
    EXPECT_FALSE(sprite.transformed);
    const FvfLayout font = GetFvfLayout(FvfXyzRhw | FvfDiffuse | FvfTex1);
    EXPECT_TRUE(font.transformed);
    EXPECT_EQ(font.normal, -1);
    EXPECT_EQ(font.diffuse, 16);
    EXPECT_EQ(font.texCoord[0], 20);
}

}  // namespace
}  // namespace gfx
