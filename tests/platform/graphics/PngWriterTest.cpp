/*
 * Checks the PNG writer by reading its output back with stb_image, an independent decoder, and
 * comparing the bytes; rows must come back in the order they were given. Bad sizes and unwritable
 * paths must fail.
 */
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>

#include "platform/graphics/PngWriter.h"
#include "support/TempDir.h"

namespace gfx {
namespace {

TEST(PngWriter, WritesRowsTopDownAndRejectsBadInput) {
    namespace fs = std::filesystem;
    const testsupport::TempDir dir("helixmere-png");
    ASSERT_TRUE(dir.Made());
    const fs::path path = dir.Path() / "two.png";
    const std::vector<uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0,   255,   // top row: red, green
                                       0,   0, 255, 255, 255, 255, 255, 255};  // bottom row: blue, white
    std::string error;
    ASSERT_TRUE(WritePng(path.string(), 2, 2, rgba, &error)) << error;
    int w = 0, h = 0, channels = 0;
    stbi_uc* back = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 16), rgba);
    stbi_image_free(back);
    fs::remove(path);

    // A 3 x 2 picture needs 3 * 2 * 4 = 24 bytes and the vector holds 16, so the size mismatch has
    // to be refused.
    EXPECT_FALSE(WritePng(path.string(), 3, 2, rgba, &error));
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", 2, 2, rgba, &error));
    // The error text must name the path, so that a caller can report which file failed.
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
}  // namespace gfx
