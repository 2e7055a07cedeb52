#pragma once

// An allocator whose resize leaves new elements of trivial types uninitialised: for buffers
// that are written right after they grow, so that no pass zero-fills them first. Large blocks
// are placed on huge-page boundaries and offered to the kernel for huge pages, so that filling
// them takes one page fault per 2 MiB instead of one per 4 KiB.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace xfile {

namespace detail {
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* block) noexcept;
}  // namespace detail

template <class T>
class UninitializedAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    using std::allocator<T>::allocator;

    T* allocate(std::size_t n) {
        if (n > std::allocator_traits<std::allocator<T>>::max_size(*this)) throw std::bad_array_new_length();
        if (n * sizeof(T) >= detail::kLargeBlock) return static_cast<T*>(detail::AllocateLarge(n * sizeof(T)));
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* block, std::size_t n) noexcept {
        if (n * sizeof(T) >= detail::kLargeBlock) {
            detail::FreeLarge(block);
        } else {
            std::allocator<T>::deallocate(block, n);
        }
    }

    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

}  // namespace xfile
