#pragma once

// Reference-counted node of an intrusive list: the base of every part of an animated model.
// A node starts with one reference, which the list it is pushed to takes over.

#include <cstdint>

class CRefList;

class CRefNode {
public:
    CRefNode() = default;
    CRefNode(const CRefNode&) = delete;
    CRefNode& operator=(const CRefNode&) = delete;

    // Leaves the owner list when it has one.
    virtual ~CRefNode();
    // Drops one reference; the node destroys itself when none is left. Returns the new count.
    virtual int32_t Release();
    virtual int32_t AddRef();

    CRefList* owner = nullptr;
    int32_t refCount = 1;
    CRefNode* prev = nullptr;
    CRefNode* next = nullptr;
};
