/*
 * Keeps texture levels and buffer contents in ordinary memory and hands out raw pointers to them
 * between a lock and its unlock. A texture tracks one lock per level, a buffer one in total, and a
 * second lock before the unlock is refused. Unlocking first ends the lock and then calls the
 * OnUnlock hook, where derived classes act on the new bytes and the index buffer refreshes its
 * maximum. New storage starts as zeros.
 */
#include "platform/graphics/MemoryResources.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

constexpr uint32_t kMaxTextureSide = 8192;
constexpr uint32_t kMaxBufferLength = 256u << 20;

// Validates a lock range; size 0 means to the end.
Result LockRange(uint32_t total, uint32_t offset, uint32_t* size) {
    // Testing the offset first keeps total - offset from wrapping. With 100 bytes, offset 40 and
    // size 0 give 60, size 61 fails, and offset 100 with size 0 passes as an empty range.
    if (offset > total) return kInvalidCall;
    if (*size == 0) *size = total - offset;
    if (*size > total - offset) return kInvalidCall;
    return kOk;
}

}  // namespace

uint32_t FormatBytesPerTexel(Format format) {
    switch (format) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8: return 4;
        case Format::R8G8B8: return 3;
        case Format::R5G6B5:
        case Format::X1R5G5B5:
        case Format::A1R5G5B5:
        case Format::A4R4G4B4:
        case Format::X4R4G4B4:
        case Format::A8R3G3B2: return 2;
        case Format::R3G3B2:
        case Format::A8: return 1;
        // Zero marks a format textures cannot use, Index16 and Index32 among them;
        // CheckTextureArgs turns it into kInvalidCall.
        default: return 0;
    }
}

Result CheckTextureArgs(uint32_t width, uint32_t height, Format format) {
    if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) return kInvalidCall;
    if (FormatBytesPerTexel(format) == 0) return kInvalidCall;
    return kOk;
}

Result CheckBufferLength(uint32_t length) { return (length == 0 || length > kMaxBufferLength) ? kInvalidCall : kOk; }

Result CheckIndexFormat(Format format) {
    return (format == Format::Index16 || format == Format::Index32) ? kOk : kInvalidCall;
}

// ---- Texture ----

Result MemoryTexture::Create(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                             std::shared_ptr<ResourceLink> link, std::shared_ptr<MemoryTexture>* out) {
    if (!out) return kInvalidCall;
    const Result r = CheckTextureArgs(width, height, format);
    if (Failed(r)) return r;
    *out = std::make_shared<MemoryTexture>(width, height, levels, usage, format, pool, std::move(link));
    return kOk;
}

MemoryTexture::MemoryTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                             std::shared_ptr<ResourceLink> link)
    : format_(format), pool_(pool), usage_(usage), link_(std::move(link)) {
    const uint32_t bpp = FormatBytesPerTexel(format);
    uint32_t w = std::max(width, 1u), h = std::max(height, 1u);
    while (true) {
        Level level;
        level.width = w;
        level.height = h;
        // Rows are packed without padding, so an R8G8B8 level 5 texels wide has a pitch of 15.
        level.pitch = w * bpp;
        level.bytes.assign(static_cast<size_t>(level.pitch) * h, 0);
        levels_.push_back(std::move(level));
        // The chain ends at the requested count or at 1 x 1, whichever comes first: 8 x 2 goes on
        // to 4 x 1, 2 x 1 and 1 x 1, so asking for 10 levels yields 4.
        if ((levels != 0 && levels_.size() >= levels) || (w == 1 && h == 1)) break;
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
}

MemoryTexture::~MemoryTexture() {
    if (link_ && link_->state) link_->state->Forget(this);
}

Result MemoryTexture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) const {
    if (!desc || level >= levels_.size()) return kInvalidCall;
    desc->format = format_;
    desc->width = levels_[level].width;
    desc->height = levels_[level].height;
    return kOk;
}

Result MemoryTexture::LockRect(uint32_t level, LockedRect* locked, uint32_t /*flags*/) {
    if (!locked || level >= levels_.size() || levels_[level].locked) return kInvalidCall;
    Level& l = levels_[level];
    l.locked = true;
    ++lockCount_;
    locked->pitch = static_cast<int32_t>(l.pitch);
    locked->bits = l.bytes.data();
    return kOk;
}

Result MemoryTexture::UnlockRect(uint32_t level) {
    if (level >= levels_.size() || !levels_[level].locked) return kInvalidCall;
    levels_[level].locked = false;
    OnUnlock(level);
    return kOk;
}

// ---- Buffer bytes ----

LockableBytes::LockableBytes(uint32_t length, uint32_t usage, Pool pool, std::shared_ptr<ResourceLink> link)
    : bytes_(length, 0), usage_(usage), pool_(pool), link_(std::move(link)) {}

Result LockableBytes::Lock(uint32_t offset, uint32_t size, void** data) {
    if (!data || locked_) return kInvalidCall;
    const Result r = LockRange(Size(), offset, &size);
    if (Failed(r)) return r;
    locked_ = true;
    lockOffset_ = offset;
    // LockRange has replaced a size of 0 by the real length, so Unlock reports the bytes actually
    // covered.
    lockSize_ = size;
    ++lockCount_;
    *data = bytes_.data() + offset;
    return kOk;
}

Result LockableBytes::Unlock(uint32_t* offset, uint32_t* size) {
    if (!locked_) return kInvalidCall;
    locked_ = false;
    *offset = lockOffset_;
    *size = lockSize_;
    return kOk;
}

// ---- Index buffer ----

uint32_t MemoryIndexBuffer::IndexAt(uint32_t i) const {
    if (format_ == Format::Index32) {
        uint32_t v;
        // Copying the bytes puts no alignment demand on the storage. The caller keeps i below
        // IndexCount().
        std::memcpy(&v, Data() + 4 * static_cast<size_t>(i), 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, Data() + 2 * static_cast<size_t>(i), 2);
    return v;
}

// A count of 0 gives 0. The range must lie inside the buffer.
uint32_t MemoryIndexBuffer::MaxIndexIn(uint32_t first, uint32_t count) const {
    uint32_t m = 0;
    for (uint32_t i = first; i < first + count; ++i) m = std::max(m, IndexAt(i));
    return m;
}

// Scans the whole buffer, not just the locked range, because the write may have replaced the old
// maximum: if the only 9 becomes a 2, the result must drop.
void MemoryIndexBuffer::OnUnlock(uint32_t /*offset*/, uint32_t /*size*/) { maxIndex_ = MaxIndexIn(0, IndexCount()); }

}  // namespace gfx
