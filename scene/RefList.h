#pragma once

// Intrusive doubly linked list of reference-counted nodes. The list holds one reference of
// each node it holds and releases them when it is destroyed. TRefList is the same list for
// nodes of one class, with typed access.

#include <cstdint>
#include <iterator>

#include "scene/RefNode.h"

class CRefList {
public:
    CRefList() = default;
    CRefList(const CRefList&) = delete;
    CRefList& operator=(const CRefList&) = delete;
    ~CRefList() { ReleaseAll(); }

    // Appends the node, taking it out of the list that held it before. Takes over the
    // reference of whoever created the node: no AddRef.
    void PushBack(CRefNode* node);
    // Takes the node out of this list (nothing when this list does not hold it).
    void Unlink(CRefNode* node);
    CRefNode* First() const { return head; }
    // The node `index` steps from the head; null when the list is shorter.
    CRefNode* At(uint32_t index) const;
    // Releases every node from head to tail and empties the list; a node that outlives its
    // release is no longer in the list.
    void ReleaseAll();

    CRefNode* head = nullptr;
    CRefNode* tail = nullptr;
    uint32_t count = 0;
};

template <class T>
class TRefList : public CRefList {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;

        explicit Iterator(CRefNode* node = nullptr) : node_(node) {}
        T* operator*() const { return static_cast<T*>(node_); }
        Iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            node_ = node_->next;
            return old;
        }
        bool operator==(const Iterator&) const = default;

    private:
        CRefNode* node_;
    };

    void PushBack(T* node) { CRefList::PushBack(node); }
    T* First() const { return static_cast<T*>(head); }
    T* At(uint32_t index) const { return static_cast<T*>(CRefList::At(index)); }
    // Iterating while nodes leave the list is not allowed; take `next` first instead.
    Iterator begin() const { return Iterator(head); }
    Iterator end() const { return Iterator(nullptr); }
};
