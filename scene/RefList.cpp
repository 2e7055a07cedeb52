/*
 * Links and unlinks nodes through their own prev, next and owner fields, without allocating. The
 * owner names the list that holds a node, so PushBack can move a node between lists and Unlink can
 * ignore one that belongs elsewhere.
 */
#include "scene/RefList.h"

void CRefList::PushBack(CRefNode* node) {
    if (node == nullptr) return;
    // This also covers a node already in this list, which moves to the end. It must come before
    // tail is read below, since unlinking may change tail.
    if (node->owner != nullptr) node->owner->Unlink(node);
    node->owner = this;
    node->prev = tail;
    node->next = nullptr;
    if (tail != nullptr) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
    ++count;
}

void CRefList::Unlink(CRefNode* node) {
    if (node == nullptr || node->owner != this) return;
    node->owner = nullptr;
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        head = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        tail = node->prev;
    }
    node->prev = nullptr;
    node->next = nullptr;
    --count;
}

CRefNode* CRefList::At(uint32_t index) const {
    CRefNode* node = head;
    for (uint32_t i = 0; i < index && node != nullptr; ++i) node = node->next;
    return node;
}

void CRefList::ReleaseAll() {
    CRefNode* node = head;
    head = nullptr;
    tail = nullptr;
    count = 0;
    while (node != nullptr) {
        // Read before Release, which may delete the node.
        CRefNode* following = node->next;
        // Detached before its release, so a node that is destroyed does not unlink itself and
        // one that lives on holds no links into this list.
        node->owner = nullptr;
        node->prev = nullptr;
        node->next = nullptr;
        node->Release();
        node = following;
    }
}
