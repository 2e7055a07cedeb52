#pragma once

// The device on OpenGL 3.3 core. The game draws into an offscreen back buffer (colour and
// depth); Present stretches it into the window area its GlPresentTarget names, lets the target
// draw its overlay and swap. One program emulates the fixed-function state the game uses; game
// vertex shaders are GLSL in the old register model.
//
// Clears and draws are kept in a frame record and drawn at Present (or earlier, when a
// resource they use is about to change or the back buffer is read). A frame whose record equals
// the last one drawn is not drawn again, and unless the target asks for a repaint (or its size
// changed) it is not copied to the window either. Drawing a record sends GL only the state that
// changed from the draw before; each batch starts from scratch, since the overlay changes GL
// state between frames.
//
// Needs a current OpenGL 3.3 core context for its whole life (GlContext makes one for tools).

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Device.h"
#include "platform/graphics/DeviceState.h"
#include "platform/graphics/GlDrawMerge.h"
#include "platform/graphics/GlFrameRecord.h"
#include "platform/graphics/GlPresentTarget.h"
#include "platform/graphics/VertexDeclaration.h"
#include "platform/graphics/VertexLayout.h"

namespace gfx {

class GlFixedProgram;

struct GlDeviceOptions {
    uint32_t backBufferWidth = 480;
    uint32_t backBufferHeight = 360;
    bool depthBuffer = true;  // ZENABLE starts TRUE
    DeviceType deviceType = DeviceHal;
    // Use the context's clip control for the 0..1 depth range when it has one; otherwise (or
    // when false) the shaders convert clip-space z themselves.
    bool allowClipControl = true;
    // Draw runs of consecutive draws that differ only in their world matrix, material and buffers
    // as one (GlDrawMerge.h); false draws every draw on its own, as a reference for the pictures.
    bool mergeDraws = true;
    // Merge on a software rasteriser too. There a merged run costs more than the draws it saves
    // (its per-draw arrays are gathered lane by lane), so by default only hardware merges;
    // HELIXMERE_GL_MERGE_DRAWS=1 makes it true.
    bool mergeOnSoftware = false;
    // Leave out draws that lie wholly outside the view volume (GlDrawCull.h); false sends every
    // draw, as a reference for the pictures. HELIXMERE_GL_CULL_DRAWS=0 makes it false.
    bool cullDraws = true;
};

class GlDevice final : public Device {
public:
    // `target` may be null (offscreen use: Present only finishes the frame). Fails with the
    // reason in *error when the context is not OpenGL 3.3 or the programs do not build.
    static Result Create(const GlDeviceOptions& options, GlPresentTarget* target, std::unique_ptr<GlDevice>* device,
                         std::string* error = nullptr);
    ~GlDevice() override;

    void SetPresentTarget(GlPresentTarget* target) { target_ = target; }
    // The back buffer as top-down rows of RGBA bytes (alpha 255: the back buffer has no alpha).
    Result ReadBackBuffer(std::vector<uint8_t>* rgba);
    // The compiler's log of the last vertex shader that failed to build.
    const std::string& LastShaderLog() const { return shaderLog_; }
    const DeviceState& State() const { return state_; }
    // Waits until the GL work of the calls so far is done (for measurements).
    void Finish();
    // Draw calls sent to GL so far (a merged run counts once).
    uint64_t GlDrawCount() const { return glDraws_; }
    // Draws left out so far because they lie wholly outside the view volume.
    uint64_t DroppedDrawCount() const { return droppedDraws_; }

    Result Clear(Color color, float z, uint32_t stencil) override;
    Result BeginScene() override;
    Result EndScene() override;
    Result Present() override;
    Result TestCooperativeLevel() override;
    Result Reset() override;
    Result GetDeviceCaps(Caps* caps) const override;
    Result GetBackBufferDesc(SurfaceDesc* desc) const override;
    Result SetRenderState(RenderState state, uint32_t value) override;
    Result GetRenderState(RenderState state, uint32_t* value) const override;
    Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    Result GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const override;
    Result SetTransform(TransformType type, const Matrix& matrix) override;
    Result GetTransform(TransformType type, Matrix* matrix) const override;
    Result SetLight(uint32_t index, const Light& light) override;
    Result LightEnable(uint32_t index, bool enable) override;
    Result SetMaterial(const Material& material) override;
    Result GetMaterial(Material* material) const override;
    Result SetTexture(uint32_t stage, Texture* texture) override;
    Result BeginStateBlock() override;
    Result EndStateBlock(uint32_t* handle) override;
    Result ApplyStateBlock(uint32_t handle) override;
    Result CaptureStateBlock(uint32_t handle) override;
    Result DeleteStateBlock(uint32_t handle) override;
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         std::shared_ptr<Texture>* texture) override;
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                              std::shared_ptr<VertexBuffer>* buffer) override;
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                             std::shared_ptr<IndexBuffer>* buffer) override;
    Result CreateVertexShader(const uint32_t* declaration, std::string_view source, uint32_t* handle,
                              uint32_t usage) override;
    Result DeleteVertexShader(uint32_t handle) override;
    Result SetVertexShader(uint32_t fvfOrHandle) override;
    Result SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) override;
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override;
    Result SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) override;
    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    Result DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                uint32_t primitiveCount) override;

    struct ShaderProgram;

private:
    explicit GlDevice(const GlDeviceOptions& options);
    Result Init(std::string* error);
    const ShaderProgram* CurrentShader() const;
    // The current shader's declaration; nullptr for a vertex format or an unknown handle.
    const VertexDeclaration* CurrentDeclaration() const;
    // Draw set-up for a validated draw: all GL state, the program and its inputs and uniforms
    // for the current vertex format or shader.
    void PrepareDraw(const GlDrawSnapshot& s, const GlDrawSnapshot* previous, const float* constants);
    void BindFixedFunction(const GlDrawSnapshot& s, const GlDrawSnapshot* previous, const FvfLayout& layout);
    void BindShader(ShaderProgram& shader, const GlDrawSnapshot& s, const GlDrawSnapshot* previous,
                    const float* constants);
    void BindRenderTarget();
    void ClearNow(Color color, float z, uint32_t stencil);
    // Marks the draws not drawn yet that lie wholly outside the view volume (dropped_).
    void MarkDroppedDraws();
    // Plans the merged runs of the commands not drawn yet and sends their streams.
    void PlanMergedRuns();
    void DrawMergedRun(const GlMergedRun& run);
    // Draws the commands of the frame record not drawn yet.
    void Flush();
    // Copies the back buffer into the target's area, draws the overlay and swaps.
    void ShowBackBuffer(int x, int y, int w, int h);

    GlDeviceOptions options_;
    GlPresentTarget* target_ = nullptr;
    DeviceState state_;
    Caps caps_{};
    bool clipControl_ = false;
    bool inScene_ = false;

    GLuint framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    GLuint vertexArray_ = 0;
    GLuint sampler_ = 0;
    std::unique_ptr<GlFixedProgram> fixed_;
    std::map<uint32_t, std::unique_ptr<ShaderProgram>> shaders_;
    uint32_t nextShader_ = 1;
    uint64_t constantsVersion_ = 1;
    std::string shaderLog_;

    GlFrameRecord frame_;  // this frame's commands
    size_t drawn_ = 0;     // how many of them are drawn
    GlFrameRecord shown_;  // the last frame drawn
    bool shownValid_ = false;
    GLuint program_ = 0;  // the program in use during a batch
    int shownViewport_[4] = {-1, -1, -1, -1};

    GlDrawMerger merger_;
    uint32_t mergeLimit_ = 0;  // draws a merged run may hold (0: none merged)
    GLuint streamVertices_ = 0, streamIndices_ = 0;
    size_t streamVerticesCapacity_ = 0, streamIndicesCapacity_ = 0;
    uint64_t glDraws_ = 0;
    std::vector<bool> dropped_;  // per command not drawn yet: left out, being outside the view
    uint64_t droppedDraws_ = 0;
};

}  // namespace gfx
