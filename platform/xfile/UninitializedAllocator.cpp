#include "platform/xfile/UninitializedAllocator.h"

#include <sys/mman.h>

namespace xfile::detail {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

void* AllocateLarge(std::size_t bytes) {
    void* block = ::operator new (bytes, std::align_val_t{kHugePage});
    // Only advice: without huge pages the block is filled page by page as usual.
    ::madvise(block, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
    return block;
}

void FreeLarge(void* block) noexcept { ::operator delete (block, std::align_val_t{kHugePage}); }

}  // namespace xfile::detail
