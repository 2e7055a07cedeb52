/*
 * Keeps a GL copy of each texture and buffer in step with its bytes in memory, and gives the
 * contents a version by which recorded draws can be told apart. Construction creates the GL object
 * and fills it; after that, each unlock renews the version and sends the changed level or range.
 * Textures first let the device draw what it holds and then upload at once, while buffers offer
 * the range to the device and upload directly only if it is not taken. The shared link carries the
 * callbacks, the version counter and whether the device still exists.
 */
#include "platform/graphics/GlResources.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/PixelFormat.h"

namespace gfx {

namespace {

// Uploads go through the copy-write target so that no vertex array's index binding changes.
void UploadBuffer(GLuint name, uint32_t offset, uint32_t size, const uint8_t* data) {
    // The pointer is the start of the buffer's memory, so the offset applies to source and
    // destination alike.
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, data + offset);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

GLuint MakeBuffer(uint32_t length, uint32_t usage, const uint8_t* data) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferData(GL_COPY_WRITE_BUFFER, length, data, (usage & UsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return name;
}

// Lets the device draw what it holds before a resource's GPU copy changes; returns the
// contents' new version.
uint64_t BeforeChange(const std::shared_ptr<ResourceLink>& link) {
    if (!link) return 0;
    // The callback runs while the GPU copy still has its old contents, so it must come before any
    // upload or deletion by the caller.
    if (link->state && link->beforeChange) link->beforeChange();
    return ++link->lastVersion;
}

// A buffer's contents as a number: equal bytes give equal numbers, so a buffer written again
// with what it held keeps its version. Never 0 (that is "no buffer").
uint64_t ContentHash(const std::shared_ptr<ResourceLink>& link, const uint8_t* bytes, size_t size) {
    // Large buffers are loaded once; numbering them spares hashing every lock.
    constexpr size_t kHashedBytes = 256 * 1024;
    // Exactly 262144 bytes are still hashed; one byte more takes a fresh number from the link,
    // even when the bytes are unchanged.
    if (size > kHashedBytes) return link ? ++link->lastVersion : 1;
    // Mixing in the size separates buffers that differ only in length. A size of 20 is then read
    // as two 8-byte words and four single bytes.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        // Copying the word out avoids a misaligned read.
        std::memcpy(&w, bytes + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    h ^= h >> 29;
    // Setting the lowest bit keeps the result from being 0, so 6 would become 7.
    return h | 1;
}

// Sends a buffer's unlocked range, or leaves it to the device to send with the draws it holds.
void SendBuffer(const std::shared_ptr<ResourceLink>& link, GLuint name, uint32_t offset, uint32_t size,
                const uint8_t* data) {
    // A true result means the device has taken over the upload; sending it here as well would
    // change the buffer ahead of draws still waiting.
    if (link && link->state && link->takeBufferUpload && link->takeBufferUpload(name, offset, size, data)) return;
    UploadBuffer(name, offset, size, data);
}

}  // namespace

// ---- texture ----

GlTexture::GlTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                     std::shared_ptr<ResourceLink> link)
    : MemoryTexture(width, height, levels, usage, format, pool, std::move(link)) {
    glGenTextures(1, &name_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL otherwise expects a mipmap chain down to 1x1 and treats a shorter one as incomplete.
    // Three levels give a maximum of 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(GetLevelCount()) - 1);
    for (uint32_t i = 0; i < GetLevelCount(); ++i) {
        const Level& l = GetLevel(i);
        // The null pointer only reserves storage; Upload needs it to exist, because it replaces
        // texels and cannot allocate them.
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8, static_cast<GLsizei>(l.width),
                     static_cast<GLsizei>(l.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    for (uint32_t i = 0; i < GetLevelCount(); ++i) Upload(i);
    // The parameter was moved into the base class, so the link is read back through Link().
    version_ = ++Link()->lastVersion;
}

GlTexture::~GlTexture() {
    // Draws still held may use this texture, so they must run before its name is deleted.
    BeforeChange(Link());
    if (Link()->state) glDeleteTextures(1, &name_);
}

void GlTexture::OnUnlock(uint32_t level) {
    // The order matters: held draws must sample the old texels before Upload replaces them. Unlike
    // a buffer, a texture gets a new version even if the same bytes were written.
    version_ = BeforeChange(Link());
    Upload(level);
}

void GlTexture::Upload(uint32_t level) {
    const Level& l = GetLevel(level);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    // These settings are shared by the whole context, so they are set each time. They make GL read
    // rows packed without gaps, as the converted array below is laid out.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const GLsizei w = static_cast<GLsizei>(l.width), h = static_cast<GLsizei>(l.height);
    if (GetFormat() == Format::A8R8G8B8) {
        // Little-endian ARGB words are B, G, R, A bytes.
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE,
                        l.bytes.data());
    } else {
        const uint32_t bpp = FormatBytesPerTexel(GetFormat());
        std::vector<uint8_t> rgba(static_cast<size_t>(l.width) * l.height * 4);
        for (uint32_t y = 0; y < l.height; ++y) {
            const uint8_t* row = l.bytes.data() + static_cast<size_t>(y) * l.pitch;
            for (uint32_t x = 0; x < l.width; ++x) {
                const Color c = DecodeTexel(GetFormat(), row + x * bpp);
                uint8_t* out = &rgba[(static_cast<size_t>(y) * l.width + x) * 4];
                // The decoded colour is an ARGB word: 0x80FF4020 is written as the bytes FF, 40,
                // 20, 80.
                out[0] = static_cast<uint8_t>(c >> 16);
                out[1] = static_cast<uint8_t>(c >> 8);
                out[2] = static_cast<uint8_t>(c);
                out[3] = static_cast<uint8_t>(c >> 24);
            }
        }
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---- vertex and index buffers ----

template <class Memory, class Layout>
GlBuffer<Memory, Layout>::GlBuffer(uint32_t length, uint32_t usage, Layout layout, Pool pool,
                                   std::shared_ptr<ResourceLink> link)
    : Memory(length, usage, layout, pool, std::move(link)) {
    name_ = MakeBuffer(length, usage, this->Data());
    version_ = ContentHash(this->Link(), this->Data(), this->GetSize());
}

template <class Memory, class Layout>
GlBuffer<Memory, Layout>::~GlBuffer() {
    // As with textures, held draws must finish with the buffer before its name goes.
    BeforeChange(this->Link());
    if (this->Link()->state) glDeleteBuffers(1, &name_);
}

template <class Memory, class Layout>
void GlBuffer<Memory, Layout>::OnUnlock(uint32_t offset, uint32_t size) {
    Memory::OnUnlock(offset, size);
    // An empty range leaves both the version and the GPU copy as they were.
    if (size == 0) return;
    // The whole buffer is hashed, not just the range, since the version stands for all its
    // contents. Writing back the same bytes to a hashed buffer therefore keeps its version, though
    // the range is still sent.
    version_ = ContentHash(this->Link(), this->Data(), this->GetSize());
    SendBuffer(this->Link(), name_, offset, size, this->Data());
}

// The member definitions live in this source file, so other files can link only to the
// combinations instantiated here.
template class GlBuffer<MemoryVertexBuffer, uint32_t>;
template class GlBuffer<MemoryIndexBuffer, Format>;

}  // namespace gfx
