#pragma once

// An allocator whose resize leaves new elements of trivial types uninitialised: for buffers
// that are written right after they grow, so that no pass zero-fills them first.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace xfile {

template <class T>
class UninitializedAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    using std::allocator<T>::allocator;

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
