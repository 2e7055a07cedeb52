// Storage for commands: a free list per size class (16-byte steps up to 256 bytes) on each
// thread, so a pattern object made and deleted in a frame takes the block the last one of its
// size gave back. Larger objects go to the heap. Blocks stay with their thread's list until the
// thread ends.

#include <array>
#include <cstddef>
#include <new>

#include "scene/Command.h"

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 16;

struct FreeBlock {
    FreeBlock* next;
};

class FreeLists {
public:
    FreeLists() = default;
    FreeLists(const FreeLists&) = delete;
    FreeLists& operator=(const FreeLists&) = delete;
    ~FreeLists() {
        for (FreeBlock* head : heads_) {
            while (head != nullptr) {
                FreeBlock* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
    void* Take(std::size_t cls) {
        FreeBlock* block = heads_[cls];
        if (block == nullptr) return ::operator new((cls + 1) * kStep);
        heads_[cls] = block->next;
        return block;
    }
    void Give(std::size_t cls, void* p) { heads_[cls] = new (p) FreeBlock{heads_[cls]}; }

private:
    std::array<FreeBlock*, kClasses> heads_{};
};

FreeLists& ThreadLists() {
    thread_local FreeLists lists;
    return lists;
}

std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }

}  // namespace

void* CCommand::operator new(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    return cls < kClasses ? ThreadLists().Take(cls) : ::operator new(size);
}

void CCommand::operator delete(void* p, std::size_t size) noexcept {
    if (p == nullptr) return;
    const std::size_t cls = ClassOf(size);
    if (cls < kClasses)
        ThreadLists().Give(cls, p);
    else
        ::operator delete(p);
}
