// The recording and the OpenGL device accept and refuse the same calls: each case runs through
// both devices and both must give the expected result. The suite's name starts with "Gl" so
// that sanitizer runs can treat it apart.

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/graphics/GlTestContext.h"
#include "platform/graphics/GlDevice.h"
#include "platform/graphics/RecordingDevice.h"

namespace gfx {
namespace {

// Compiles on the GL device; the recording device keeps the text as it is.
constexpr const char* kShaderSource = R"(#version 330 core
layout(location = 0) in vec4 v0;
layout(location = 1) in vec4 v1;
uniform vec4 c[96];
out vec4 oD0;
void main() {
    gl_Position = v0 + v1 * c[0];
    oD0 = vec4(1.0);
}
)";

// Position and normal from stream 0, the second position from stream 1: 28-byte vertices as the
// morph mesh's.
const uint32_t kTwoStreams[] = {VsdStream(0), VsdRegFloat3(0), VsdSkip(3), VsdRegColor(2),
                                VsdStream(1), VsdRegFloat3(1), kVsdEnd};

// One position from stream 0 and `count` constant registers of 1.0 loaded at `reg`.
std::vector<uint32_t> WithConstants(uint32_t reg, uint32_t count) {
    // Three tokens of header, four floats per register and the end mark: WithConstants(94, 2)
    // gives 3 + 8 + 1 = 12 tokens and covers registers 94 and 95, the last two of the shader's
    // c[96].
    std::vector<uint32_t> tokens = {VsdStream(0), VsdRegFloat3(0), VsdConst(reg, count)};
    tokens.resize(tokens.size() + 4 * count, 0x3F800000u);
    tokens.push_back(kVsdEnd);
    return tokens;
}

constexpr uint32_t kFvfXyz = FvfXyz;                           // 12 bytes
// Position 12, normal 12 and colour 4 bytes; the strides and buffer sizes in the cases below are
// worked out from these sums.
constexpr uint32_t kFvfLit = FvfXyz | FvfNormal | FvfDiffuse;  // 28 bytes
constexpr uint32_t kFvfScreen = FvfXyzRhw | FvfDiffuse;        // 20 bytes

// One device with the resources a case makes, kept alive for its calls.
struct Rig {
    Device& device;
    // The helpers hand out raw pointers, so the buffers stay owned here until the case has made
    // its last call.
    std::vector<std::shared_ptr<VertexBuffer>> vertexBuffers;
    std::vector<std::shared_ptr<IndexBuffer>> indexBuffers;

    // The contents are never written, because the cases compare result codes and not pictures. A
    // failed creation is recorded as a test failure but does not stop the case.
    VertexBuffer* Vertices(uint32_t bytes, uint32_t fvf = 0) {
        std::shared_ptr<VertexBuffer> vb;
        EXPECT_EQ(device.CreateVertexBuffer(bytes, 0, fvf, Pool::Managed, &vb), kOk);
        vertexBuffers.push_back(vb);
        return vb.get();
    }
    // Unlike the vertices, the indices are filled in: several cases depend on the index values
    // themselves being checked against the vertex buffer.
    IndexBuffer* Indices(const std::vector<uint16_t>& indices) {
        std::shared_ptr<IndexBuffer> ib;
        EXPECT_EQ(
            device.CreateIndexBuffer(static_cast<uint32_t>(indices.size() * 2), 0, Format::Index16, Pool::Managed, &ib),
            kOk);
        void* data = nullptr;
        EXPECT_EQ(ib->Lock(0, 0, &data, 0), kOk);
        std::memcpy(data, indices.data(), indices.size() * 2);
        EXPECT_EQ(ib->Unlock(), kOk);
        indexBuffers.push_back(ib);
        return ib.get();
    }
    // Hands the result back instead of expecting success, so that a case can have a bad
    // declaration refused; Shader() is the counterpart for declarations that must be accepted.
    Result Declare(const std::vector<uint32_t>& tokens) {
        uint32_t handle = 0;
        return device.CreateVertexShader(tokens.data(), kShaderSource, &handle, 0);
    }
    uint32_t Shader(const uint32_t* declaration) {
        uint32_t handle = 0;
        EXPECT_EQ(device.CreateVertexShader(declaration, kShaderSource, &handle, 0), kOk);
        return handle;
    }
    // A vertex format, its stream 0 of `vertices` vertices, and a scene.
    void FvfScene(uint32_t fvf, uint32_t stride, uint32_t vertices) {
        // SetVertexShader takes either a vertex format, as here, or a handle from
        // CreateVertexShader, as in ShaderScene. Results of these setup calls are not looked at;
        // the case is judged by the result it returns.
        device.SetVertexShader(fvf);
        // The stride also sets the buffer's size, so a stride shorter than the format makes a
        // buffer too small for its last vertex.
        device.SetStreamSource(0, Vertices(stride * vertices, fvf), stride);
        device.BeginScene();
    }
    // 28-byte lit vertices in stream 0, these indices from `base`, and a scene.
    void IndexedScene(uint32_t vertices, const std::vector<uint16_t>& indices, uint32_t base) {
        FvfScene(kFvfLit, 28, vertices);
        // The base is added to each index before a vertex is fetched: index 2 with base 1 reads
        // vertex 3.
        device.SetIndices(Indices(indices), base);
    }
    // The two-stream shader with both streams of `vertices` vertices, and a scene.
    void ShaderScene(uint32_t vertices) {
        device.SetVertexShader(Shader(kTwoStreams));
        // The stride is the whole 28-byte vertex on both streams, although the declaration reads
        // just the first 12 bytes of stream 1.
        device.SetStreamSource(0, Vertices(28 * vertices), 28);
        device.SetStreamSource(1, Vertices(28 * vertices), 28);
        device.BeginScene();
    }
    Result Draw(uint32_t start, uint32_t primitives) {
        return device.DrawPrimitive(PrimitiveType::TriangleList, start, primitives);
    }
    Result DrawIndexed(uint32_t minIndex, uint32_t numVertices, uint32_t startIndex, uint32_t primitives) {
        return device.DrawIndexedPrimitive(PrimitiveType::TriangleList, minIndex, numVertices, startIndex, primitives);
    }
};

struct Case {
    const char* name;
    Result expected;
    // Called once for each device with a fresh Rig, so a case must do its setup through the Rig
    // and keep nothing between calls.
    std::function<Result(Rig&)> run;
    // The case prints as its name in test logs.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Legal cases sit close to a limit, and illegal ones mostly break a single rule with the rest of
// the setup valid, so that a refusal points to that rule. Names become test names, so they must be
// unique and made of letters, digits or underscores.
const Case kCases[] = {
    // ---- legal ----
    {"PlainDrawInsideTheBuffer", kOk,
     [](Rig& r) {
         r.FvfScene(kFvfLit, 28, 6);
         // Reads vertices 3 to 5, ending exactly at the end of the six.
         return r.Draw(3, 1);
     }},
    {"ZeroPrimitives", kOk,
     [](Rig& r) {
         r.FvfScene(kFvfLit, 28, 3);
         return r.Draw(0, 0);
     }},
    {"PretransformedVertices", kOk,
     [](Rig& r) {
         r.FvfScene(kFvfScreen, 20, 3);
         return r.Draw(0, 1);
     }},
    {"StrideLongerThanTheFormat", kOk,
     [](Rig& r) {
         // The last vertex starts at byte 32 and needs 12 bytes, so the draw ends at 44 of 48.
         r.FvfScene(kFvfXyz, 16, 3);
         return r.Draw(0, 1);
     }},
    {"IndexedDraw", kOk,
     [](Rig& r) {
         r.IndexedScene(3, {0, 1, 2}, 0);
         return r.DrawIndexed(0, 3, 0, 1);
     }},
    {"IndexedDrawFromABaseVertex", kOk,
     [](Rig& r) {
         // Indices 0 to 2 become vertices 1 to 3, the last of the four.
         r.IndexedScene(4, {0, 1, 2}, 1);
         return r.DrawIndexed(0, 3, 0, 1);
     }},
    {"IndexedDrawSkipsAnIndexPastTheEndOutsideItsRange", kOk,
     [](Rig& r) {
         // One triangle from index 0 reads the first three indices; the 9s lie outside that range
         // and must not cause a refusal.
         r.IndexedScene(3, {0, 1, 2, 9, 9, 9}, 0);
         return r.DrawIndexed(0, 3, 0, 1);
     }},
    {"ShaderDrawWithEveryStreamSet", kOk,
     [](Rig& r) {
         r.ShaderScene(3);
         r.device.SetIndices(r.Indices({0, 1, 2}), 0);
         return r.DrawIndexed(0, 3, 0, 1);
     }},
    {"ShaderDrawIgnoresStreamsTheDeclarationDoesNotName", kOk,
     [](Rig& r) {
         // The shader text still has the input v1, but the draw needs just the streams named in
         // the declaration, so stream 1 stays unset.
         const uint32_t oneStream[] = {VsdStream(0), VsdRegFloat3(0), kVsdEnd};
         r.device.SetVertexShader(r.Shader(oneStream));
         r.device.SetStreamSource(0, r.Vertices(12 * 3), 12);
         r.device.BeginScene();
         return r.Draw(0, 1);
     }},
    {"DeclarationLoadsConstantsInRange", kOk, [](Rig& r) { return r.Declare(WithConstants(94, 2)); }},
    {"ConstantsUpToTheLastRegister", kOk,
     [](Rig& r) {
         // Eight floats are two registers, here 94 and 95.
         const float values[8] = {};
         return r.device.SetVertexShaderConstant(94, values, 2);
     }},

    // ---- illegal ----
    {"DrawOutsideAScene", kInvalidCall,
     [](Rig& r) {
         r.FvfScene(kFvfLit, 28, 3);
         r.device.EndScene();
         return r.Draw(0, 1);
     }},
    {"DrawAStripInsteadOfAList", kInvalidCall,
     [](Rig& r) {
         r.FvfScene(kFvfLit, 28, 3);
         // Scene, stream and range are all valid, which leaves the primitive type as the reason
         // for refusal.
         return r.device.DrawPrimitive(static_cast<PrimitiveType>(5), 0, 1);
     }},
    {"DrawPastTheEndOfTheVertexBuffer", kInvalidCall,
     [](Rig& r) {
         r.FvfScene(kFvfLit, 28, 3);
         // Would read vertices 1 to 3 where the last one is 2.
         return r.Draw(1, 1);
     }},
    {"StrideShorterThanTheFormatReadsPastTheEnd", kInvalidCall,
     [](Rig& r) {
         // The last vertex starts at byte 32 and needs 28 bytes, so it would end at 60 in a buffer
         // of 48.
         r.FvfScene(kFvfLit, 16, 3);
         return r.Draw(0, 1);
     }},
    {"NoVertexFormat", kInvalidCall,
     [](Rig& r) {
         r.FvfScene(0, 28, 3);
         return r.Draw(0, 1);
     }},
    {"VertexFormatWithoutPosition", kInvalidCall,
     [](Rig& r) {
         r.FvfScene(FvfTex1, 8, 3);
         return r.Draw(0, 1);
     }},
    {"NoStream", kInvalidCall,
     [](Rig& r) {
         r.device.SetVertexShader(kFvfLit);
         r.device.BeginScene();
         return r.Draw(0, 1);
     }},
    {"ZeroPrimitivesWithoutAStream", kInvalidCall,
     [](Rig& r) {
         r.device.SetVertexShader(kFvfLit);
         r.device.BeginScene();
         // Nothing would be read, yet the missing stream still counts: the state is checked even
         // for an empty draw.
         return r.Draw(0, 0);
     }},
    {"ZeroStride", kInvalidCall,
     [](Rig& r) {
         r.device.SetVertexShader(kFvfLit);
         // The buffer holds three full vertices, so its size is not what fails here.
         r.device.SetStreamSource(0, r.Vertices(28 * 3, kFvfLit), 0);
         r.device.BeginScene();
         return r.Draw(0, 1);
     }},
    {"IndexedDrawWithoutIndices", kInvalidCall,
     [](Rig& r) {
         r.FvfScene(kFvfLit, 28, 3);
         return r.DrawIndexed(0, 3, 0, 1);
     }},
    {"IndexedDrawPastTheEndOfTheIndexBuffer", kInvalidCall,
     [](Rig& r) {
         r.IndexedScene(3, {0, 1, 2}, 0);
         // Starting at index 1, the triangle needs indices 1 to 3, and the buffer ends at 2.
         return r.DrawIndexed(0, 3, 1, 1);
     }},
    {"IndexPastTheEndOfTheVertexBuffer", kInvalidCall,
     [](Rig& r) {
         // The nominal range of vertices 0 to 2 fits, so this is caught only by looking at the
         // index values.
         r.IndexedScene(3, {0, 1, 3}, 0);
         return r.DrawIndexed(0, 3, 0, 1);
     }},
    {"BaseVertexPutsAnIndexPastTheEnd", kInvalidCall,
     [](Rig& r) {
         r.IndexedScene(3, {0, 1, 2}, 1);
         // The nominal range is two vertices from base 1, which fits; index 2 plus the base gives
         // vertex 3, which does not.
         return r.DrawIndexed(0, 2, 0, 1);
     }},
    {"NominalVertexRangePastTheEnd", kInvalidCall,
     [](Rig& r) {
         r.IndexedScene(3, {0, 1, 2}, 0);
         // The reverse case: the indices are all in range, but the caller claims four vertices
         // where there are three.
         return r.DrawIndexed(0, 4, 0, 1);
     }},
    {"ShaderIndexPastTheEndOfAStream", kInvalidCall,
     [](Rig& r) {
         r.ShaderScene(3);
         r.device.SetIndices(r.Indices({0, 1, 3}), 0);
         return r.DrawIndexed(0, 3, 0, 1);
     }},
    {"DeclaredStreamNotSet", kInvalidCall,
     [](Rig& r) {
         r.ShaderScene(3);
         // Takes away a stream that the current shader's declaration names, after a setup that was
         // complete.
         r.device.SetStreamSource(1, nullptr, 0);
         return r.Draw(0, 1);
     }},
    {"DeletedShader", kInvalidCall,
     [](Rig& r) {
         r.ShaderScene(3);
         // A second shader, so that the one from ShaderScene still exists: the draw must be
         // refused and not fall back to it after the dead handle is set.
         const uint32_t handle = r.Shader(kTwoStreams);
         r.device.SetVertexShader(handle);
         r.device.DeleteVertexShader(handle);
         r.device.SetVertexShader(handle);
         return r.Draw(0, 1);
     }},
    {"DeclarationWithoutEnd", kInvalidCall,
     [](Rig& r) { return r.Declare(std::vector<uint32_t>(kMaxDeclarationTokens, VsdNop)); }},
    {"DeclarationTypeUnknown", kInvalidCall,
     [](Rig& r) {
         return r.Declare({VsdStream(0), VsdReg(0, static_cast<DeclType>(8)), kVsdEnd});
     }},
    {"DeclarationRegisterPastV15", kInvalidCall,
     [](Rig& r) {
         return r.Declare({VsdStream(0), VsdRegFloat3(16), kVsdEnd});
     }},
    {"DeclarationTokenOfUnknownKind", kInvalidCall,
     [](Rig& r) {
         // Puts 6 in the token's top three bits.
         return r.Declare({VsdStream(0), 6u << 29, kVsdEnd});
     }},
    {"DeclarationConstantsPastTheLastRegister", kInvalidCall, [](Rig& r) { return r.Declare(WithConstants(95, 2)); }},
    {"NoDeclaration", kInvalidCall,
     [](Rig& r) {
         uint32_t handle = 0;
         return r.device.CreateVertexShader(nullptr, kShaderSource, &handle, 0);
     }},
    {"ConstantsPastTheLastRegister", kInvalidCall,
     [](Rig& r) {
         const float values[8] = {};
         // Two registers from 95 would reach 96, one past the end.
         return r.device.SetVertexShaderConstant(95, values, 2);
     }},
};

class GlDeviceContractTest : public GlSuite<> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the bodies may use gl_ without
    // checking it. GoogleTest builds a new fixture for each test, so no device state passes from
    // one case to the next.
    void SetUp() override { ASSERT_TRUE(CreateDevice(GlDeviceOptions{}, nullptr, &gl_)); }

    std::unique_ptr<GlDevice> gl_;
    RecordingDevice recording_;
};

// The parameter is added here and not in the base, so that plain TEST_F tests can share the same
// two devices.
class GlDeviceContractTableTest : public GlDeviceContractTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GlDeviceContractTableTest, BothDevicesGiveTheSameResult) {
    const Case& c = GetParam();
    // The Rigs are locals and release their buffers before the fixture destroys the devices.
    Rig recording{recording_, {}, {}};
    Rig gl{*gl_, {}, {}};
    const Result fromRecording = c.run(recording);
    const Result fromGl = c.run(gl);
    // Each device is compared with the expected value and not with the other, so two devices that
    // are wrong in the same way still fail.
    EXPECT_EQ(fromRecording, c.expected) << "recording device";
    EXPECT_EQ(fromGl, c.expected) << "OpenGL device: " << gl_->LastShaderLog();
}

INSTANTIATE_TEST_SUITE_P(Gl, GlDeviceContractTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Constants a declaration loads reach the shader constants of both devices alike.
TEST_F(GlDeviceContractTest, DeclarationConstantsReachBothDevices) {
    std::vector<uint32_t> tokens = {VsdStream(0), VsdRegFloat3(0), VsdConst(10, 1), 0x3F800000u,
                                    0x40000000u,  0x40400000u,     0x40800000u,  // 1, 2, 3, 4
                                    kVsdEnd};
    uint32_t recorded = 0, compiled = 0;
    ASSERT_EQ(recording_.CreateVertexShader(tokens.data(), kShaderSource, &recorded, 0), kOk);
    ASSERT_EQ(gl_->CreateVertexShader(tokens.data(), kShaderSource, &compiled, 0), kOk) << gl_->LastShaderLog();
    for (const DeviceState* state : {&recording_.State(), &gl_->State()}) {
        // Four floats per register: register 10 is floats 40 to 43.
        EXPECT_EQ(std::vector<float>(state->Constants() + 40, state->Constants() + 44),
                  (std::vector<float>{1, 2, 3, 4}));
    }
    // The recorded declaration is the whole token list, with the constant data and the end mark.
    EXPECT_EQ(recording_.Shader(recorded)->declaration, tokens);
}

}  // namespace
}  // namespace gfx
