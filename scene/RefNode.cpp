/*
 * Counts a node's references and deletes it when none is left.
 */
#include "scene/RefNode.h"

#include "scene/RefList.h"

CRefNode::~CRefNode() {
    if (owner != nullptr) owner->Unlink(this);
}

int32_t CRefNode::Release() {
    // Kept in a local, since refCount is gone after the delete.
    const int32_t left = --refCount;
    if (left == 0) delete this;
    return left;
}

int32_t CRefNode::AddRef() { return ++refCount; }
