/*
 * Records the game's clears, draws and some buffer uploads in frame_ and turns them into GL calls
 * later, in Flush. A draw is checked and its state captured when the game issues it, so state set
 * afterwards does not affect it. Flush works from drawn_ to the end, skipping draws outside the
 * view and joining the runs the merger planned; Present, Finish, Reset, reading back, deleting a
 * shader and changes to resources set it off. Present then swaps frame_ with shown_, so that a
 * repeated frame can be recognised, and copies the offscreen picture to the window.
 */
#include "platform/graphics/GlDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/graphics/DrawValidation.h"
#include "platform/graphics/GlDrawBinding.h"
#include "platform/graphics/GlDrawCull.h"
#include "platform/graphics/GlFixedProgram.h"
#include "platform/graphics/GlResources.h"
#include "platform/graphics/GlShaders.h"
#include "platform/graphics/GlTranslate.h"

namespace gfx {

namespace {

// Whether the context draws with one of Mesa's software rasterisers.
bool SoftwareRenderer() {
    // glGetString gives null on an error, such as no current context; that counts as not being a
    // software renderer.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer) return false;
    const std::string name(renderer);
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("swrast") != std::string::npos;
}

}  // namespace

// A game vertex shader: its program, its declaration and where its uniforms are.
struct GlDevice::ShaderProgram {
    GLuint program = 0;
    VertexDeclaration inputs;
    // Minus one is what glGetUniformLocation returns for a name the linked program does not use,
    // and glUniform calls ignore that location. A shader that leaves one of these uniforms out
    // therefore needs no special case.
    GLint constants = -1, alphaFunc = -1, alphaRef = -1, pixelOffset = -1;
    // The constants the program holds.
    GlFrameRecord::Constants uploaded{};
    // False until the first upload, so that the zeros in uploaded are not taken for values already
    // sent. Both are kept per program because GL stores uniform values in the program object.
    bool uploadedValid = false;
};

// The context must be current, since Init makes GL objects at once. *device is written only on
// success; when Init fails, d is destroyed on return and its destructor deletes the objects made
// so far.
Result GlDevice::Create(const GlDeviceOptions& options, GlPresentTarget* target, std::unique_ptr<GlDevice>* device,
                        std::string* error) {
    if (!device) return kInvalidCall;
    if (options.backBufferWidth == 0 || options.backBufferHeight == 0) return kInvalidCall;
    std::unique_ptr<GlDevice> d(new GlDevice(options));
    // The environment can only switch culling off, with exactly 0, and switch merging on for
    // software renderers, with exactly 1; other values leave the options as passed. This has to
    // come before Init, which reads mergeOnSoftware when it works out mergeLimit_.
    if (const char* cull = std::getenv("HELIXMERE_GL_CULL_DRAWS"); cull && std::strcmp(cull, "0") == 0) {
        d->options_.cullDraws = false;
    }
    if (const char* merge = std::getenv("HELIXMERE_GL_MERGE_DRAWS"); merge && std::strcmp(merge, "1") == 0) {
        d->options_.mergeOnSoftware = true;
    }
    d->target_ = target;
    const Result r = d->Init(error);
    if (Failed(r)) return r;
    *device = std::move(d);
    return kOk;
}

GlDevice::GlDevice(const GlDeviceOptions& options) : options_(options), state_(options.depthBuffer) {}

Result GlDevice::Init(std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return kNotAvailable;
    };
    if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 or later is needed");
    // Settled before any program is built and before the first clear, because the programs are
    // built with the opposite of this flag and BindRenderTarget sets the clip range by it. The two
    // have to agree.
    clipControl_ =
        options_.allowClipControl && (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));

    const GLsizei w = static_cast<GLsizei>(options_.backBufferWidth),
                  h = static_cast<GLsizei>(options_.backBufferHeight);
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    // There is no alpha channel, in keeping with the X8R8G8B8 format that GetBackBufferDesc
    // reports.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) return fail("the offscreen back buffer cannot be made");

    glGenVertexArrays(1, &vertexArray_);
    glGenSamplers(1, &sampler_);
    glGenBuffers(1, &streamVertices_);
    glGenBuffers(1, &streamIndices_);
    // Merged draws take their draw number from the multi-draw; each takes 40 uniform components,
    // and the rest of the program's uniforms stay within a few hundred.
    if (options_.mergeDraws && (options_.mergeOnSoftware || !SoftwareRenderer()) &&
        epoxy_has_gl_extension("GL_ARB_shader_draw_parameters")) {
        GLint components = 0;
        glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &components);
        constexpr GLint kOthers = 512, kMost = 128;
        // With 4096 components and 40 for each draw, (4096 - 512) / 40 gives 89 draws; 16384 would
        // give 396 and is cut to 128. Fewer than two draws is no merge at all, so the limit
        // becomes 0, also when the subtraction goes negative.
        const GLint draws = (components - kOthers) / static_cast<GLint>(kMergedDrawComponents);
        mergeLimit_ = draws >= 2 ? static_cast<uint32_t>(std::min(draws, kMost)) : 0;
    }

    fixed_ = std::make_unique<GlFixedProgram>();
    std::string log;
    if (!fixed_->Build(!clipControl_, &log)) return fail("the fixed-function program does not build: " + log);

    GLint maxTexture = 4096;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    caps_.deviceType = options_.deviceType;
    caps_.caps2 = kCaps2CanRenderWindowed;
    caps_.devCaps = options_.deviceType == DeviceHal ? kDevCapsHwTransformAndLight : 0;
    // Capped at 8192 even where the driver takes more. CreateTexture refuses sizes above what is
    // reported here.
    caps_.maxTextureWidth = caps_.maxTextureHeight = static_cast<uint32_t>(std::min(maxTexture, 8192));
    caps_.maxActiveLights = kMaxLights;
    caps_.vertexShaderVersion = 0x0101;
    caps_.maxVertexShaderConst = kNumShaderConstants;
    caps_.maxStreams = kMaxStreams;

    // Draws recorded against a resource's old contents are drawn before those contents change. It
    // also means that a resource named by a held draw still exists when Flush reaches that draw.
    state_.Link()->beforeChange = [this] { Flush(); };
    // A buffer written while draws that may read it are held is written in order with them.
    state_.Link()->takeBufferUpload = [this](uint32_t name, uint32_t offset, uint32_t size, const uint8_t* bytes) {
        // With nothing held there is no order to keep, and false leaves the buffer to send its
        // bytes itself.
        if (drawn_ >= frame_.Commands().size()) return false;
        frame_.AddUpload(name, offset, size, bytes);
        return true;
    };
    // Done directly instead of through Clear, so the back buffer has defined contents while frame_
    // still starts out empty.
    ClearNow(0, 1.0f, 0);
    return kOk;
}

GlDevice::~GlDevice() {
    // Both callbacks capture this, and resources the game still holds share the link, so they are
    // cut off before anything is torn down.
    state_.Link()->beforeChange = nullptr;
    state_.Link()->takeBufferUpload = nullptr;
    // Resources still held by the game keep their memory but no longer touch GL.
    fixed_.reset();
    for (auto& [handle, shader] : shaders_) glDeleteProgram(shader->program);
    shaders_.clear();
    if (sampler_) glDeleteSamplers(1, &sampler_);
    if (streamVertices_) glDeleteBuffers(1, &streamVertices_);
    if (streamIndices_) glDeleteBuffers(1, &streamIndices_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
}

// ---- per frame ----

void GlDevice::BindRenderTarget() {
    // Showing the picture binds another framebuffer and uses the scissor, and the overlay may
    // change more, so all of this is set again and not assumed.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, static_cast<GLsizei>(options_.backBufferWidth), static_cast<GLsizei>(options_.backBufferHeight));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_PRIMITIVE_RESTART);
    glDisable(GL_RASTERIZER_DISCARD);
    glDepthRange(0.0, 1.0);
    if (clipControl_) {
        // Gives clip space the 0 to 1 depth range of Direct3D projections in place of GL's -1 to
        // 1.
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    } else if (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) {
        // Here the option rules clip control out although the context has it, so GL's own default
        // range is set explicitly in case something else on the context changed it.
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    }
}

Result GlDevice::Clear(Color color, float z, uint32_t stencil) {
    // Only recorded; ClearNow does the work when Flush gets there, so the clear keeps its place
    // among the draws.
    frame_.AddClear(color, z, stencil);
    return kOk;
}

void GlDevice::ClearNow(Color color, float z, uint32_t stencil) {
    BindRenderTarget();
    // glClear obeys the write masks, so a mask left by an earlier draw would let parts of the old
    // colour, depth or stencil survive.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const Rgb c = ColorToRgb(color);
    glClearColor(c.r, c.g, c.b, ColorAlpha(color));
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    // The buffer has eight stencil bits, so only the low byte counts: 0x1FF clears to 0xFF.
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The commands stay in frame_ after they are drawn: a later call carries on at drawn_, and Present
// can still compare the whole frame. The variable previous is the last draw whose GL settings are
// still in place; setting it to null makes PrepareDraw send everything again.
void GlDevice::Flush() {
    const std::vector<GlCommand>& commands = frame_.Commands();
    if (drawn_ >= commands.size()) return;
    // The overlay and resource uploads change GL state between batches: the first draw sets all.
    BindRenderTarget();
    program_ = 0;
    // Culling goes first because the planner is handed dropped_. Both must be done before the
    // loop, which asks the merger about each command and needs the stream buffers filled by the
    // time it draws a run.
    MarkDroppedDraws();
    PlanMergedRuns();
    const GlDrawSnapshot* previous = nullptr;
    const size_t first = drawn_;
    for (; drawn_ < commands.size(); ++drawn_) {
        const GlCommand& c = commands[drawn_];
        if (merger_.InRun(drawn_)) {
            // A run is drawn at the index where RunAt returns it; its other indexes are skipped,
            // having no draw of their own left to make.
            if (const GlMergedRun* run = merger_.RunAt(drawn_)) {
                DrawMergedRun(*run);
                previous = nullptr;  // the run's inputs and uniforms are not a draw's
            }
            continue;
        }
        if (c.kind == GlCommand::kClear) {
            ClearNow(c.color, c.z, c.stencil);
            // The clear opened the colour, depth and stencil masks, so the next draw has to apply
            // its raster state again even if it equals that of the draw before the clear.
            previous = nullptr;
            continue;
        }
        if (c.kind == GlCommand::kUpload) {
            // Through the copy-write target, so that no vertex array's binding changes.
            glBindBuffer(GL_COPY_WRITE_BUFFER, c.buffer);
            // For an upload, start and count are a byte offset and a byte size, not vertices and
            // triangles. Doing it here, between the draws, lets earlier draws read the old bytes
            // and later ones the new.
            glBufferSubData(GL_COPY_WRITE_BUFFER, c.start, c.count, frame_.BytesOf(c));
            glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
            continue;
        }
        // The marks count from where this flush began: with first at 10, command 12 is entry 2. A
        // skipped draw also leaves previous alone, as it sent nothing to GL.
        if (dropped_[drawn_ - first]) continue;  // GL would clip all of it; the state stays as it was
        const GlDrawSnapshot& snapshot = frame_.Snapshot(c);
        PrepareDraw(snapshot, previous, IsShaderHandle(snapshot.vertexShader) ? frame_.ConstantsOf(c) : nullptr);
        if (c.kind == GlCommand::kDraw) {
            DrawTriangles(c.start, c.count);
        } else {
            DrawIndexedTriangles(*static_cast<const GlIndexBuffer*>(snapshot.indices), snapshot.baseVertexIndex,
                                 c.start, c.count);
        }
        ++glDraws_;
        previous = &snapshot;
    }
}

void GlDevice::MarkDroppedDraws() {
    const std::vector<GlCommand>& commands = frame_.Commands();
    // Sized even when culling is off, because the planner and the loop in Flush read it either
    // way.
    dropped_.assign(commands.size() - drawn_, false);
    if (!options_.cullDraws) return;
    // What the fixed-function program adds to x and y per unit of w (half a pixel).
    const float offsetX = 1.0f / static_cast<float>(options_.backBufferWidth),
                offsetY = -1.0f / static_cast<float>(options_.backBufferHeight);
    for (size_t i = drawn_; i < commands.size(); ++i) {
        const GlCommand& c = commands[i];
        // Clears and uploads are never marked, since later draws depend on what they do.
        if (c.kind != GlCommand::kDraw && c.kind != GlCommand::kDrawIndexed) continue;
        if (OutsideView(c, frame_.Snapshot(c), offsetX, offsetY)) {
            dropped_[i - drawn_] = true;
            ++droppedDraws_;
        }
    }
}

void GlDevice::PlanMergedRuns() {
    // The callback tells the planner whether a merged program can be had for a draw's settings.
    // DrawMergedRun makes the same lookup and uses the result without a null test, so the keys and
    // the limit must stay the same in both places.
    merger_.Plan(
        frame_, drawn_, mergeLimit_,
        [this](const GlDrawSnapshot& s, const FvfLayout& layout, MergedVaries varies) {
            return fixed_->ForMergedDraws(CurrentStageKey(s), CurrentVertexKey(s, layout), mergeLimit_, varies) !=
                   nullptr;
        },
        dropped_);
    if (merger_.Empty()) return;
    // The storage is kept while it is large enough (new storage each frame costs a software
    // rasteriser fresh pages to clear); it grows with room to spare.
    auto send = [](GLuint buffer, size_t* capacity, const void* data, size_t size) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
        // Grows to one and a half times what is needed: 1000 bytes sent to an empty buffer reserve
        // 1500. The new storage loses the old contents, which does not matter because the full
        // data is sent each time.
        if (size > *capacity) {
            *capacity = size + size / 2;
            glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(*capacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(size), data);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    };
    send(streamVertices_, &streamVerticesCapacity_, merger_.Vertices().data(), merger_.Vertices().size());
    send(streamIndices_, &streamIndicesCapacity_, merger_.Indices().data(),
         merger_.Indices().size() * sizeof(uint32_t));
}

// The first draw stands for the whole run: raster state, inputs, shared uniforms and texture are
// set once from it. SetMergedDrawUniforms then gets all the draws, to supply the values that
// belong to each.
void GlDevice::DrawMergedRun(const GlMergedRun& run) {
    const GlDrawSnapshot& s = *run.draws.front();
    const FvfLayout layout = GetFvfLayout(s.vertexShader);
    const StageKey stage = CurrentStageKey(s);
    const FixedLocations& p = *fixed_->ForMergedDraws(stage, CurrentVertexKey(s, layout), mergeLimit_, run.varies);
    ApplyRasterState(s);
    if (program_ != p.program) {
        glUseProgram(p.program);
        program_ = p.program;
    }
    // A direct run reads the game's own vertex and index buffers, with a base vertex for each
    // draw. Any other run reads the vertices and 32-bit indices that the merger gathered into the
    // two stream buffers.
    if (run.direct) {
        BindFixedInputs(vertexArray_, s, layout);
    } else {
        BindFixedInputsAt(vertexArray_, streamVertices_, run.vertexOffset, s.streamStrides[0], layout,
                          s.Tss(0, TextureStageState::TexCoordIndex));
    }
    SetFixedUniforms(p, s, layout, stage, options_.backBufferWidth, options_.backBufferHeight);
    SetMergedDrawUniforms(p, run.draws.data(), static_cast<uint32_t>(run.draws.size()));
    BindStage0Texture(sampler_, s);
    const GLsizei n = static_cast<GLsizei>(run.draws.size());
    if (run.direct) {
        const auto& indices = *static_cast<const GlIndexBuffer*>(s.indices);
        // The element buffer binding belongs to the vertex array, so it is made after the inputs
        // are bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.Name());
        const GLenum type = indices.GetFormat() == Format::Index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        glMultiDrawElementsBaseVertex(GL_TRIANGLES, run.indexCounts.data(), type, run.indexOffsets.data(), n,
                                      run.baseVertices.data());
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices_);
        glMultiDrawElements(GL_TRIANGLES, run.indexCounts.data(), GL_UNSIGNED_INT, run.indexOffsets.data(), n);
    }
    // A run counts as one GL draw, however many game draws it joins.
    ++glDraws_;
}

Result GlDevice::BeginScene() {
    // Scenes do not nest. Opening and closing one only changes the flag that the draw checks look
    // at; no GL work hangs on it.
    if (inScene_) return kInvalidCall;
    inScene_ = true;
    return kOk;
}

Result GlDevice::EndScene() {
    if (!inScene_) return kInvalidCall;
    inScene_ = false;
    return kOk;
}

Result GlDevice::Present() {
    // A frame that starts with a clear and repeats the last one drawn has its picture already;
    // one drawn in part already (a resource it used changed) is drawn to its end.
    const bool same = shownValid_ && frame_.StartsWithClear() && frame_.SamePicture(shown_);
    if (!same || drawn_ > 0) Flush();
    // The finished frame becomes the one the next Present compares with, and the older one is
    // emptied for recording. drawn_ indexes frame_, so it has to return to 0 along with it.
    std::swap(frame_, shown_);
    shownValid_ = true;
    frame_.Clear();
    drawn_ = 0;
    if (!target_) {
        // Without a target the picture stays in the offscreen buffer, and glFlush only sees that
        // the work gets under way.
        if (!same) glFlush();
        return kOk;
    }
    int x = 0, y = 0, w = 0, h = 0;
    target_->GetViewport(&x, &y, &w, &h);
    const int viewport[4] = {x, y, w, h};
    const bool moved = !std::equal(viewport, viewport + 4, shownViewport_);
    // The target is asked every frame, so that it can count its own frames of repaint.
    const bool repaint = target_->RepaintRequested();
    // The window still shows this picture in this place, so the copy, the overlay and the swap are
    // all left out.
    if (same && !moved && !repaint) return kOk;
    std::copy(viewport, viewport + 4, shownViewport_);
    ShowBackBuffer(x, y, w, h);
    return kOk;
}

void GlDevice::ShowBackBuffer(int x, int y, int w, int h) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    const GLint bw = static_cast<GLint>(options_.backBufferWidth), bh = static_cast<GLint>(options_.backBufferHeight);
    if (w > 0 && h > 0) {
        // The picture overwrites its rectangle, so only the window around it is cleared: on a
        // software rasteriser a full clear is one more pass over every pixel of every frame.
        constexpr GLint kFar = 1 << 15;  // beyond any window edge; the scissor is cut to the window
        glEnable(GL_SCISSOR_TEST);
        // Below, above, left and right of the picture, in GL's bottom-up coordinates. For a 640 by
        // 480 picture at (100, 50) the strips start at (0, 0), (0, 530), (0, 50) and (740, 50).
        // Where the picture touches an edge the strip has no size and is skipped.
        const GLint strips[4][4] = {{0, 0, kFar, y}, {0, y + h, kFar, kFar}, {0, y, x, h}, {x + w, y, kFar, h}};
        for (const auto& s : strips) {
            if (s[2] <= 0 || s[3] <= 0) continue;
            glScissor(s[0], s[1], s[2], s[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // The blit obeys the scissor as well, so with it left on, only the part inside the last
        // strip could be written.
        glDisable(GL_SCISSOR_TEST);
        // Unscaled, both filters give the same pixels and nearest lets the driver copy; the target
        // may keep whole multiples sharp with nearest too.
        const GLenum filter = (w == bw && h == bh) || target_->NearestFilter(w, h) ? GL_NEAREST : GL_LINEAR;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBlitFramebuffer(0, 0, bw, bh, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, filter);
    } else {
        // With no area to show a picture in, the whole window is cleared to black, and the overlay
        // is still drawn.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Framebuffer 0 is bound again by now, so the overlay lands in the window on top of the
    // picture and not in the back buffer that the next frame may keep.
    target_->DrawOverlay();
    target_->Swap();
}

void GlDevice::Finish() {
    // Does not end the frame: the commands stay recorded, and the next Present draws only what has
    // been added since.
    Flush();
    glFinish();
}

Result GlDevice::TestCooperativeLevel() { return kOk; }

Result GlDevice::Reset() {
    Flush();
    // The next Present then draws and shows its frame even if it repeats the last one exactly.
    shownValid_ = false;
    state_.ResetToDefaults();
    inScene_ = false;
    return kOk;
}

Result GlDevice::GetDeviceCaps(Caps* caps) const {
    if (!caps) return kInvalidCall;
    *caps = caps_;
    return kOk;
}

Result GlDevice::GetBackBufferDesc(SurfaceDesc* desc) const {
    if (!desc) return kInvalidCall;
    desc->format = Format::X8R8G8B8;
    desc->width = options_.backBufferWidth;
    desc->height = options_.backBufferHeight;
    return kOk;
}

Result GlDevice::ReadBackBuffer(std::vector<uint8_t>* rgba) {
    if (!rgba) return kInvalidCall;
    const uint32_t w = options_.backBufferWidth, h = options_.backBufferHeight;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
    // Brings in what has been recorded so far, so reading in the middle of a frame gives the
    // picture up to that point.
    Flush();
    // Mesa's threaded software rasteriser has been seen to read before the last frame's
    // rendering is done; waiting for it first costs little next to the read itself.
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Pack settings left by other code would change the row spacing; with these, rows are exactly
    // w * 4 bytes apart, as the copy below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba->resize(bottomUp.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (uint32_t y = 0; y < h; ++y) {
        // GL puts the bottom row first and the caller gets the top row first: at height 480,
        // output row 0 comes from row 479.
        std::memcpy(rgba->data() + y * row, bottomUp.data() + (h - 1 - y) * row, row);
    }
    // Every fourth byte is alpha, which is set to opaque whatever the read returned.
    for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 0xFF;
    return kOk;
}

// ---- state: kept in DeviceState, sent to GL at each draw ----

Result GlDevice::SetRenderState(RenderState state, uint32_t value) { return state_.SetRenderState(state, value); }
Result GlDevice::GetRenderState(RenderState state, uint32_t* value) const {
    return state_.GetRenderState(state, value);
}
Result GlDevice::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    return state_.SetTextureStageState(stage, state, value);
}
Result GlDevice::GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const {
    return state_.GetTextureStageState(stage, state, value);
}
Result GlDevice::SetTransform(TransformType type, const Matrix& matrix) { return state_.SetTransform(type, matrix); }
Result GlDevice::GetTransform(TransformType type, Matrix* matrix) const { return state_.GetTransform(type, matrix); }
Result GlDevice::SetLight(uint32_t index, const Light& light) { return state_.SetLight(index, light); }
Result GlDevice::LightEnable(uint32_t index, bool enable) { return state_.LightEnable(index, enable); }
Result GlDevice::SetMaterial(const Material& material) { return state_.SetMaterial(material); }
Result GlDevice::GetMaterial(Material* material) const { return state_.GetMaterial(material); }
Result GlDevice::SetTexture(uint32_t stage, Texture* texture) {
    // Null is allowed and unbinds the stage. A texture of some other class is refused, because the
    // GL code can bind only its own kind.
    if (texture && !dynamic_cast<GlTexture*>(texture)) return kInvalidCall;
    return state_.SetTexture(stage, texture);
}
Result GlDevice::BeginStateBlock() { return state_.BeginStateBlock(); }
Result GlDevice::EndStateBlock(uint32_t* handle) { return state_.EndStateBlock(handle); }
Result GlDevice::ApplyStateBlock(uint32_t handle) { return state_.ApplyStateBlock(handle); }
Result GlDevice::CaptureStateBlock(uint32_t handle) { return state_.CaptureStateBlock(handle); }
Result GlDevice::DeleteStateBlock(uint32_t handle) { return state_.DeleteStateBlock(handle); }
Result GlDevice::SetVertexShader(uint32_t fvfOrHandle) { return state_.SetVertexShader(fvfOrHandle); }
Result GlDevice::SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) {
    const Result r = state_.SetVertexShaderConstant(reg, data, count);
    // DrawPrimitive and DrawIndexedPrimitive hand this number to AddDraw together with the state.
    // A refused call wrote no registers, so it leaves the number as it was.
    if (Succeeded(r)) ++constantsVersion_;
    return r;
}
Result GlDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
    if (buffer && !dynamic_cast<GlVertexBuffer*>(buffer)) return kInvalidCall;
    return state_.SetStreamSource(stream, buffer, stride);
}
Result GlDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) {
    // Flush and DrawMergedRun turn the bound index buffer into a GlIndexBuffer with an unchecked
    // static_cast; this test is what makes that valid.
    if (buffer && !dynamic_cast<GlIndexBuffer*>(buffer)) return kInvalidCall;
    return state_.SetIndices(buffer, baseVertexIndex);
}

// ---- resources ----

Result GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                               Pool pool, std::shared_ptr<Texture>* texture) {
    if (!texture) return kInvalidCall;
    Result r = CheckTextureArgs(width, height, format);
    // CheckTextureArgs is not told the driver's limit, so the size is held against the reported
    // caps here.
    if (Succeeded(r) && (width > caps_.maxTextureWidth || height > caps_.maxTextureHeight)) r = kInvalidCall;
    if (Failed(r)) return r;
    *texture = std::make_shared<GlTexture>(width, height, levels, usage, format, pool, state_.Link());
    return kOk;
}

Result GlDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                    std::shared_ptr<VertexBuffer>* buffer) {
    if (!buffer) return kInvalidCall;
    const Result r = CheckBufferLength(length);
    if (Failed(r)) return r;
    *buffer = std::make_shared<GlVertexBuffer>(length, usage, fvf, pool, state_.Link());
    return kOk;
}

Result GlDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                   std::shared_ptr<IndexBuffer>* buffer) {
    if (!buffer) return kInvalidCall;
    Result r = CheckBufferLength(length);
    if (Succeeded(r)) r = CheckIndexFormat(format);
    if (Failed(r)) return r;
    *buffer = std::make_shared<GlIndexBuffer>(length, usage, format, pool, state_.Link());
    return kOk;
}

Result GlDevice::CreateVertexShader(const uint32_t* declaration, std::string_view source, uint32_t* handle,
                                    uint32_t /*usage*/) {
    if (!handle) return kInvalidCall;
    auto shader = std::make_unique<ShaderProgram>();
    const Result r = ParseVertexDeclaration(declaration, &shader->inputs);
    if (Failed(r)) return r;
    std::string vertexSource;
    // The wrapper is told whether clip control is missing, the same choice the fixed-function
    // program is built with, so that both kinds of draw agree on depth.
    if (!WrapGameVertexShader(source, !clipControl_, &vertexSource)) {
        shaderLog_ = "the shader has no main function";
        return kFail;
    }
    shader->program = BuildProgram(vertexSource, ShaderPathFragmentSource(), &shaderLog_);
    if (!shader->program) return kFail;
    shader->constants = glGetUniformLocation(shader->program, "c");
    shader->alphaFunc = glGetUniformLocation(shader->program, "uAlphaFunc");
    shader->alphaRef = glGetUniformLocation(shader->program, "uAlphaRef");
    shader->pixelOffset = glGetUniformLocation(shader->program, "hxPixelOffset");
    for (const DeclarationConstants& c : shader->inputs.constants) {
        // Constants given in the declaration go into the shared registers when the shader is
        // created, not when it is selected. The values come four to a register, so eight floats
        // fill two registers starting at reg.
        state_.SetVertexShaderConstant(c.reg, c.values.data(), static_cast<uint32_t>(c.values.size() / 4));
    }
    ++constantsVersion_;
    // The tag is what lets IsShaderHandle tell a shader from a vertex format code, as both pass
    // through SetVertexShader. The caller's handle is written only once the shader is stored.
    const uint32_t h = kShaderHandleTag | nextShader_++;
    shaders_.emplace(h, std::move(shader));
    *handle = h;
    return kOk;
}

Result GlDevice::DeleteVertexShader(uint32_t handle) {
    const auto it = shaders_.find(handle);
    if (it == shaders_.end()) return kInvalidCall;
    Flush();  // draws kept for later may use it
    glDeleteProgram(it->second->program);
    shaders_.erase(it);
    if (state_.VertexShader() == handle) state_.SetVertexShader(0);
    return kOk;
}

// ---- draws ----

const GlDevice::ShaderProgram* GlDevice::CurrentShader() const {
    // Null covers both a vertex format code and a handle that is not in the table; the draw checks
    // then refuse the handle and go by the format code.
    const auto it = shaders_.find(state_.VertexShader());
    return it == shaders_.end() ? nullptr : it->second.get();
}

void GlDevice::PrepareDraw(const GlDrawSnapshot& s, const GlDrawSnapshot* previous, const float* constants) {
    // Comparing with the last draw saves sending the same raster state again; a null previous
    // means that GL's settings are not known.
    if (!previous || previous->renderStates != s.renderStates) ApplyRasterState(s);
    const uint32_t vs = s.vertexShader;
    if (IsShaderHandle(vs)) {
        // The handle is sure to be found: a draw is recorded only if its shader has a declaration,
        // and DeleteVertexShader flushes before it removes one.
        BindShader(*shaders_.at(vs), s, previous, constants);
    } else {
        BindFixedFunction(s, previous, GetFvfLayout(vs));
    }
}

namespace {

// Whether a draw reads its vertices as the draw before it did.
bool SameInputs(const GlDrawSnapshot& s, const GlDrawSnapshot* previous) {
    // The coordinate set is compared as well because it decides which texture coordinates the
    // fixed-function inputs read. The start vertex and base vertex are left out, since the draw
    // call itself carries them.
    return previous && previous->vertexShader == s.vertexShader &&
           std::equal(s.streamBuffers, s.streamBuffers + kMaxStreams, previous->streamBuffers) &&
           std::equal(s.streamStrides, s.streamStrides + kMaxStreams, previous->streamStrides) &&
           previous->Tss(0, TextureStageState::TexCoordIndex) == s.Tss(0, TextureStageState::TexCoordIndex);
}

}  // namespace

void GlDevice::BindFixedFunction(const GlDrawSnapshot& s, const GlDrawSnapshot* previous, const FvfLayout& layout) {
    const StageKey stage = CurrentStageKey(s);
    const FixedLocations& p = fixed_->ForSettings(stage, CurrentVertexKey(s, layout));
    if (program_ != p.program) {
        glUseProgram(p.program);
        program_ = p.program;
    }
    if (!SameInputs(s, previous)) BindFixedInputs(vertexArray_, s, layout);
    // Sent for every draw, as transforms, lights and material are not among the things compared in
    // this method.
    SetFixedUniforms(p, s, layout, stage, options_.backBufferWidth, options_.backBufferHeight);
    if (!previous || previous->texture != s.texture || previous->stage0 != s.stage0) BindStage0Texture(sampler_, s);
}

void GlDevice::BindShader(ShaderProgram& shader, const GlDrawSnapshot& s, const GlDrawSnapshot* previous,
                          const float* constants) {
    if (program_ != shader.program) {
        glUseProgram(shader.program);
        program_ = shader.program;
    }
    if (!SameInputs(s, previous)) BindDeclarationInputs(vertexArray_, s, shader.inputs);
    // Compares the bytes with what this program last received, so a change to a single register
    // sends all 96 and no change sends none.
    if (!shader.uploadedValid || std::memcmp(shader.uploaded.data(), constants, sizeof shader.uploaded) != 0) {
        glUniform4fv(shader.constants, kNumShaderConstants, constants);
        std::memcpy(shader.uploaded.data(), constants, sizeof shader.uploaded);
        shader.uploadedValid = true;
    }
    const float w = static_cast<float>(options_.backBufferWidth), h = static_cast<float>(options_.backBufferHeight);
    // Clip space is 2 wide across w pixels, so half a pixel is 1 / w: at 640 by 480 the offset is
    // 0.0015625 in x and about -0.00208 in y.
    glUniform2f(shader.pixelOffset, 1.0f / w, -1.0f / h);
    glUniform1i(shader.alphaFunc, AlphaTestFunc(s));
    // The reference stays on the 0 to 255 scale, and bits above the low byte are dropped.
    glUniform1f(shader.alphaRef, static_cast<float>(s.Rs(static_cast<uint32_t>(RenderState::AlphaRef)) & 0xFF));
}

const VertexDeclaration* GlDevice::CurrentDeclaration() const {
    const ShaderProgram* shader = CurrentShader();
    return shader ? &shader->inputs : nullptr;
}

Result GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    // Checked against the state as it is now, so a bad draw is refused in the call itself and
    // never reaches Flush. A draw of no triangles goes through the same checks but is not
    // recorded.
    const Result r = CheckDrawPrimitive(state_, inScene_, CurrentDeclaration(), type, startVertex, primitiveCount);
    if (Failed(r) || primitiveCount == 0) return r;
    frame_.AddDraw(GlCommand::kDraw, startVertex, primitiveCount, state_, constantsVersion_);
    return kOk;
}

Result GlDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                      uint32_t primitiveCount) {
    const Result r = CheckDrawIndexedPrimitive(state_, inScene_, CurrentDeclaration(), type, minIndex, numVertices,
                                               startIndex, primitiveCount);
    if (Failed(r) || primitiveCount == 0) return r;
    // minIndex and numVertices served only the check above and are not recorded; the base vertex
    // goes along in the state.
    frame_.AddDraw(GlCommand::kDrawIndexed, startIndex, primitiveCount, state_, constantsVersion_);
    return kOk;
}

}  // namespace gfx
