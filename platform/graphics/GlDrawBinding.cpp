/*
 * Turns a recorded draw snapshot into live GL state and issues the draw. Raster state, vertex
 * inputs and texture unit 0 are set independently of each other, and the draw calls then use
 * whatever is bound at that moment, so they must come last. Vertex inputs take one of two paths, a
 * fixed vertex layout or a shader's declaration, and both write into the vertex array passed in.
 * That vertex array also stores the index buffer binding, so an indexed draw must follow the call
 * that binds it.
 */
#include "platform/graphics/GlDrawBinding.h"

#include "platform/graphics/GlTranslate.h"

namespace gfx {

namespace {

const void* ByteOffset(uintptr_t offset) { return reinterpret_cast<const void*>(offset); }

uint32_t Rs(const GlDrawSnapshot& state, RenderState s) { return state.Rs(static_cast<uint32_t>(s)); }

// Reads through the buffer pointer without a check, so the stream must have a buffer set.
GLuint BufferName(const StreamSource& s) { return static_cast<const GlVertexBuffer*>(s.buffer)->Name(); }

}  // namespace

void ApplyRasterState(const GlDrawSnapshot& state) {
    if (Rs(state, RenderState::ZEnable)) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GlCompareFunc(state.Rs(rs::kZFunc)));
        glDepthMask(Rs(state, RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    } else {
        // With the depth test disabled GL writes no depth either, so the depth mask needs no
        // setting here.
        glDisable(GL_DEPTH_TEST);
    }

    if (Rs(state, RenderState::AlphaBlendEnable)) {
        glEnable(GL_BLEND);
        glBlendEquation(GlBlendEquation(state.Rs(rs::kBlendOp)));
        uint32_t src = Rs(state, RenderState::SrcBlend), dst = Rs(state, RenderState::DestBlend);
        // The two "both" values set the pair of factors at once: whatever DestBlend holds is
        // replaced, so BlendBothSrcAlpha always ends as source alpha and inverse source alpha.
        if (src == BlendBothSrcAlpha) {
            src = BlendSrcAlpha;
            dst = BlendInvSrcAlpha;
        } else if (src == BlendBothInvSrcAlpha) {
            src = BlendInvSrcAlpha;
            dst = BlendSrcAlpha;
        }
        glBlendFunc(GlBlendFactor(src), GlBlendFactor(dst));
    } else {
        glDisable(GL_BLEND);
    }

    // The picture keeps the old orientation on screen, so a clockwise triangle on screen is
    // clockwise for GL too; counter-clockwise culling removes GL's back faces with CW as front.
    const uint32_t cull = Rs(state, RenderState::CullMode);
    if (cull == CullCCW || cull == CullCW) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(cull == CullCCW ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }

    glPolygonMode(GL_FRONT_AND_BACK, GlPolygonMode(Rs(state, RenderState::FillMode)));
    const uint32_t mask = state.Rs(rs::kColorWriteEnable);
    auto on = [mask](uint32_t bit) { return (mask & bit) ? GL_TRUE : GL_FALSE; };
    glColorMask(on(ColorWriteRed), on(ColorWriteGreen), on(ColorWriteBlue), on(ColorWriteAlpha));
}

void BindFixedInputs(GLuint vertexArray, const GlDrawSnapshot& state, const FvfLayout& layout) {
    const StreamSource& stream = state.Stream(0);
    BindFixedInputsAt(vertexArray, BufferName(stream), 0, stream.stride, layout,
                      state.Tss(0, TextureStageState::TexCoordIndex));
}

void BindFixedInputsAt(GLuint vertexArray, GLuint buffer, uintptr_t offset, uint32_t vertexStride,
                       const FvfLayout& layout, uint32_t texCoordIndex) {
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = static_cast<GLsizei>(vertexStride);
    // The vertex array remembers what earlier draws enabled. An input left on would go on reading
    // the old buffer with the old stride.
    for (GLuint i = 0; i < kMaxVertexInputs; ++i) glDisableVertexAttribArray(i);
    glEnableVertexAttribArray(0);
    // The call captures the buffer bound to GL_ARRAY_BUFFER at this moment, so that binding has to
    // be made first.
    glVertexAttribPointer(0, static_cast<GLint>(layout.positionCount), GL_FLOAT, GL_FALSE, stride, ByteOffset(offset));
    if (layout.normal >= 0) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, ByteOffset(offset + layout.normal));
    } else {
        // A disabled input reads the context's current attribute value, which vertex arrays do not
        // store, so the default is set again on each call.
        glVertexAttrib3f(1, 0, 0, 0);
    }
    if (layout.diffuse >= 0) {
        glEnableVertexAttribArray(2);
        // The diffuse colour goes through the same format table as a declaration's DeclColor
        // element, so both paths read its bytes alike.
        const GlAttribFormat f = GlDeclTypeFormat(DeclColor);
        glVertexAttribPointer(2, f.size, f.type, f.normalized, stride, ByteOffset(offset + layout.diffuse));
    } else {
        glVertexAttrib4f(2, 1, 1, 1, 1);
    }
    // Only the low 16 bits choose the set: 0x00010001 gives set 1. A set the layout lacks falls
    // through to the default below.
    const uint32_t set = texCoordIndex & 0xFFFF;
    if (set < layout.texCoordSets) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, static_cast<GLint>(layout.texCoordFloats[set]), GL_FLOAT, GL_FALSE, stride,
                              ByteOffset(offset + layout.texCoord[set]));
    } else {
        glVertexAttrib4f(3, 0, 0, 0, 1);
    }
}

void BindDeclarationInputs(GLuint vertexArray, const GlDrawSnapshot& state, const VertexDeclaration& declaration) {
    glBindVertexArray(vertexArray);
    for (GLuint i = 0; i < kMaxVertexInputs; ++i) {
        glDisableVertexAttribArray(i);
        glVertexAttrib4f(i, 0, 0, 0, 1);
    }
    for (const VertexElement& e : declaration.elements) {
        const StreamSource& s = state.Stream(e.stream);
        // Elements may come from different streams, so the buffer is bound again before each
        // pointer call captures it.
        glBindBuffer(GL_ARRAY_BUFFER, BufferName(s));
        const GlAttribFormat f = GlDeclTypeFormat(e.type);
        glEnableVertexAttribArray(e.reg);
        glVertexAttribPointer(e.reg, f.size, f.type, f.normalized, static_cast<GLsizei>(s.stride),
                              ByteOffset(e.offset));
    }
}

void BindStage0Texture(GLuint sampler, const GlDrawSnapshot& state) {
    const auto* texture = static_cast<const GlTexture*>(state.TextureAt(0));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->Name() : 0);
    // A sampler object overrides the filter and wrap settings stored in the texture itself, so the
    // texture's own parameters stay untouched.
    glBindSampler(0, sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GlMagFilter(state.Tss(0, TextureStageState::MagFilter)));
    // GL has a single minification setting that covers mip selection too, so two stage states are
    // folded into one value.
    glSamplerParameteri(
        sampler, GL_TEXTURE_MIN_FILTER,
        GlMinFilter(state.Tss(0, TextureStageState::MinFilter), state.Tss(0, TextureStageState::MipFilter)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GlAddressMode(state.Tss(0, TextureStageState::AddressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GlAddressMode(state.Tss(0, TextureStageState::AddressV)));
}

void DrawTriangles(uint32_t startVertex, uint32_t primitiveCount) {
    // The product is taken in 64 bits, but the result must still fit a GLsizei. Two triangles from
    // vertex 4 read vertices 4 to 9.
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(startVertex), static_cast<GLsizei>(3ull * primitiveCount));
}

void DrawIndexedTriangles(const GlIndexBuffer& indices, uint32_t baseVertex, uint32_t startIndex,
                          uint32_t primitiveCount) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.Name());
    // The type must agree with IndexSize(), which scales the offset below: start index 6 is byte
    // 12 for 16-bit indices and byte 24 for 32-bit ones.
    const GLenum type = indices.GetFormat() == Format::Index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(3ull * primitiveCount), type,
                             ByteOffset(static_cast<uintptr_t>(startIndex) * indices.IndexSize()),
                             static_cast<GLint>(baseVertex));
}

}  // namespace gfx
