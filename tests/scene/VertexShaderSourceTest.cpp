/*
 * Checks that AssembleVertexShader hands a file's text and the vertex declaration to the device
 * unchanged, and fails when the file cannot be read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/graphics/RecordingDevice.h"
#include "scene/VertexShaderSource.h"
#include "support/TempDir.h"

namespace {

TEST(AssembleVertexShader, ReadsTheSourceAndCreatesTheShader) {
    const testsupport::TempDir dir("helixmere-vsh");
    ASSERT_TRUE(dir.Made());
    const std::string source = "#version 330\nvoid main() {}\n";
    const std::string file = dir.Write("morph.vsh", source);

    gfx::RecordingDevice device;
    const uint32_t declaration[] = {gfx::VsdStream(0), gfx::VsdRegFloat3(0), gfx::kVsdEnd};
    uint32_t handle = 0;
    ASSERT_EQ(AssembleVertexShader(&device, file.c_str(), declaration, &handle), gfx::kOk);
    const auto* shader = device.Shader(handle);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->source, source);
    EXPECT_EQ(shader->usage, 0u);
    // The stored declaration includes its end token, so the array is compared over its full
    // length.
    EXPECT_EQ(shader->declaration, std::vector<uint32_t>(std::begin(declaration), std::end(declaration)));

    // The count stays at 1 because a missing file fails before any shader is created.
    EXPECT_EQ(AssembleVertexShader(&device, (dir.Path() / "none.vsh").c_str(), declaration, &handle), gfx::kFail);
    EXPECT_EQ(device.CountCalls(gfx::CallKind::CreateVertexShader), 1u);
}

}  // namespace
