// libFuzzer target: the texture loader on arbitrary file bytes. Any file may be refused; none
// may crash, read out of bounds, or cost more than its header allows (a refused file leaves the
// texture empty; an accepted one matches the size its header announced).

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/RecordingDevice.h"
#include "platform/graphics/TextureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gfx::ImageHeader header;
    const bool announced = gfx::ReadImageHeader({data, size}, &header);

    // The loader reads files: hand it the bytes as one, without touching the disk.
    const int fd = memfd_create("texture", MFD_CLOEXEC);
    if (fd < 0) return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    gfx::RecordingDevice device;
    gfx::TextureLoadOptions options;
    options.mipLevels = 2;
    std::shared_ptr<gfx::Texture> texture;
    const gfx::Result r = gfx::CreateTextureFromFileEx(&device, path, options, &texture);
    close(fd);
    if (gfx::Failed(r)) {
        if (texture) __builtin_trap();  // a refused file leaves the texture empty
        return 0;
    }
    if (!announced || !texture) __builtin_trap();  // decoded what the header check refused
    gfx::SurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    if (desc.width != header.width || desc.height != header.height) __builtin_trap();
    return 0;
}
