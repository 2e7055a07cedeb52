#pragma once

// Textures and buffers that keep their bytes in memory. The recording device uses them as they
// are; the OpenGL device derives from them and sends the bytes to the GPU at unlock.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/Device.h"
#include "platform/graphics/DeviceState.h"

namespace gfx {

// Bytes per texel of the texture formats the device layer supports; 0 for anything else.
uint32_t FormatBytesPerTexel(Format format);

class MemoryTexture : public Texture {
public:
    struct Level {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t pitch = 0;
        std::vector<uint8_t> bytes;
        bool locked = false;
    };

    // `levels` 0 makes a full chain down to 1 x 1. The caller checks the arguments
    // (Create validates them).
    static Result Create(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         std::shared_ptr<ResourceLink> link, std::shared_ptr<MemoryTexture>* out);
    MemoryTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                  std::shared_ptr<ResourceLink> link);
    ~MemoryTexture() override;

    uint32_t GetLevelCount() const override { return static_cast<uint32_t>(levels_.size()); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) const override;
    Result LockRect(uint32_t level, LockedRect* locked, uint32_t flags) override;
    Result UnlockRect(uint32_t level) override;

    Format GetFormat() const { return format_; }
    Pool GetPool() const { return pool_; }
    uint32_t GetUsage() const { return usage_; }
    const Level& GetLevel(uint32_t level) const { return levels_[level]; }
    uint32_t LockCount() const { return lockCount_; }

protected:
    virtual void OnUnlock(uint32_t /*level*/) {}
    const std::shared_ptr<ResourceLink>& Link() const { return link_; }

private:
    Format format_;
    Pool pool_;
    uint32_t usage_;
    std::shared_ptr<ResourceLink> link_;
    std::vector<Level> levels_;
    uint32_t lockCount_ = 0;
};

// Byte storage of a buffer and its lock bookkeeping: one lock at a time, over a checked range
// (size 0 means to the end). Vertex and index buffers both keep one.
class LockableBytes {
public:
    LockableBytes(uint32_t length, uint32_t usage, Pool pool, std::shared_ptr<ResourceLink> link);

    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
    Result Lock(uint32_t offset, uint32_t size, void** data);
    // Ends the lock and returns the range it covered, for the owner's upload hook.
    Result Unlock(uint32_t* offset, uint32_t* size);

    const uint8_t* Data() const { return bytes_.data(); }
    Pool GetPool() const { return pool_; }
    uint32_t GetUsage() const { return usage_; }
    uint32_t LockCount() const { return lockCount_; }
    bool IsLocked() const { return locked_; }
    const std::shared_ptr<ResourceLink>& Link() const { return link_; }

    // Tells the device state that `owner` is gone.
    template <class Owner>
    void Forget(const Owner* owner) const {
        if (link_ && link_->state) link_->state->Forget(owner);
    }

private:
    std::vector<uint8_t> bytes_;
    uint32_t usage_;
    Pool pool_;
    std::shared_ptr<ResourceLink> link_;
    bool locked_ = false;
    uint32_t lockOffset_ = 0, lockSize_ = 0;
    uint32_t lockCount_ = 0;
};

// The part of a memory buffer that vertex and index buffers share: bytes, locking, and the
// OnUnlock hook a device overrides to send the locked range on.
template <class Interface>
class MemoryBuffer : public Interface {
public:
    uint32_t GetSize() const override { return bytes_.Size(); }
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t /*flags*/) override {
        return bytes_.Lock(offset, size, data);
    }
    Result Unlock() override {
        uint32_t offset = 0, size = 0;
        const Result r = bytes_.Unlock(&offset, &size);
        if (Failed(r)) return r;
        OnUnlock(offset, size);
        return kOk;
    }

    const uint8_t* Data() const { return bytes_.Data(); }
    Pool GetPool() const { return bytes_.GetPool(); }
    uint32_t GetUsage() const { return bytes_.GetUsage(); }
    uint32_t LockCount() const { return bytes_.LockCount(); }
    bool IsLocked() const { return bytes_.IsLocked(); }

protected:
    MemoryBuffer(uint32_t length, uint32_t usage, Pool pool, std::shared_ptr<ResourceLink> link)
        : bytes_(length, usage, pool, std::move(link)) {}
    ~MemoryBuffer() override { bytes_.Forget(static_cast<const Interface*>(this)); }

    virtual void OnUnlock(uint32_t /*offset*/, uint32_t /*size*/) {}
    const std::shared_ptr<ResourceLink>& Link() const { return bytes_.Link(); }

private:
    LockableBytes bytes_;
};

class MemoryVertexBuffer : public MemoryBuffer<VertexBuffer> {
public:
    MemoryVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, std::shared_ptr<ResourceLink> link)
        : MemoryBuffer(length, usage, pool, std::move(link)), fvf_(fvf) {}

    uint32_t GetFvf() const override { return fvf_; }

private:
    uint32_t fvf_;
};

class MemoryIndexBuffer : public MemoryBuffer<IndexBuffer> {
public:
    MemoryIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, std::shared_ptr<ResourceLink> link)
        : MemoryBuffer(length, usage, pool, std::move(link)), format_(format) {}

    Format GetFormat() const override { return format_; }

    uint32_t IndexSize() const { return format_ == Format::Index32 ? 4 : 2; }
    uint32_t IndexCount() const { return GetSize() / IndexSize(); }
    uint32_t IndexAt(uint32_t i) const;
    // The largest index in the buffer, kept up to date at unlock.
    uint32_t MaxIndex() const { return maxIndex_; }
    // The largest index among `count` indices from `first`.
    uint32_t MaxIndexIn(uint32_t first, uint32_t count) const;

protected:
    void OnUnlock(uint32_t offset, uint32_t size) override;

private:
    Format format_;
    uint32_t maxIndex_ = 0;  // a new buffer holds zeros
};

// Argument checks shared by the devices' Create* calls.
Result CheckTextureArgs(uint32_t width, uint32_t height, Format format);
Result CheckBufferLength(uint32_t length);
Result CheckIndexFormat(Format format);

}  // namespace gfx
