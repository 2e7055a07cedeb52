/*
 * Checks the text rewriting that wraps a vertex shader's main in a new one, for sources with and
 * without a main to rename.
 */
#include <gtest/gtest.h>

#include "platform/graphics/GlShaders.h"

namespace gfx {
namespace {

// Only text is handled here; no GL context is needed.
TEST(ShaderWrapping, RenamesTheGameMainAndAddsTheClipFixes) {
    const struct {
        const char* source;
        bool found;
    } cases[] = {
        {"#version 330 core\nvoid main() { gl_Position = vec4(0); }\n", true},
        {"#version 330 core\nvoid  main ( void ) {}\n", true},
        {"#version 330 core\nvoid mainly() {}\nvoid helper() {}\n", false},
        {"#version 330 core\nvoidmain() {}\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(WrapGameVertexShader(c.source, false, &out), c.found) << c.source;
        if (!c.found) continue;
        // GLSL wants the version directive first, so the match is pinned to position 0.
        EXPECT_EQ(out.rfind("#version 330 core\n", 0), 0u);
        EXPECT_NE(out.find("void hxGameMain("), std::string::npos);
        EXPECT_NE(out.find("hxGameMain();"), std::string::npos);
        EXPECT_EQ(out.find("2.0 * gl_Position.z"), std::string::npos);
        ASSERT_TRUE(WrapGameVertexShader(c.source, true, &out));
        // This maps depth from 0..w to GL's -w..w: z = 0 becomes -w and z = w stays w.
        EXPECT_NE(out.find("gl_Position.z = 2.0 * gl_Position.z - gl_Position.w"), std::string::npos);
    }
}

}  // namespace
}  // namespace gfx
