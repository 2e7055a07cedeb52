#pragma once

// Textures and buffers of the OpenGL device: the bytes stay in memory (as managed resources
// do) and reach the GPU at unlock. GL names are released only while the device still exists.

#include <epoxy/gl.h>

#include <vector>

#include "platform/graphics/DeviceState.h"

#include "platform/graphics/MemoryResources.h"

namespace gfx {

class GlTexture final : public MemoryTexture {
public:
    GlTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
              std::shared_ptr<ResourceLink> link);
    ~GlTexture() override;
    GLuint Name() const { return name_; }
    // Changes whenever the contents do.
    uint64_t Version() const { return version_; }

private:
    void OnUnlock(uint32_t level) override;
    void Upload(uint32_t level);
    GLuint name_ = 0;
    uint64_t version_ = 0;
};

// A vertex or an index buffer: `Layout` is the vertex format (FVF) or the index format.
template <class Memory, class Layout>
class GlBuffer final : public Memory {
public:
    GlBuffer(uint32_t length, uint32_t usage, Layout layout, Pool pool, std::shared_ptr<ResourceLink> link);
    ~GlBuffer() override;
    GLuint Name() const { return name_; }
    // Changes whenever the contents do.
    uint64_t Version() const { return version_; }

private:
    void OnUnlock(uint32_t offset, uint32_t size) override;
    GLuint name_ = 0;
    uint64_t version_ = 0;
};

using GlVertexBuffer = GlBuffer<MemoryVertexBuffer, uint32_t>;
using GlIndexBuffer = GlBuffer<MemoryIndexBuffer, Format>;

}  // namespace gfx
