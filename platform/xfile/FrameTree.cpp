/*
 * Turns a document's objects into a tree of frames by recursing through their children. A matrix
 * that cannot be read stops the walk and leaves the root partly filled. Nodes point at the
 * document's objects, so the document must outlive the tree.
 */
#include "platform/xfile/FrameTree.h"

#include "platform/xfile/MeshData.h"

namespace xfile {

namespace {

// One object as a child of `parent`. Recursion is bounded by the parser's nesting limit.
bool AddObject(const DataObject& object, FrameNode* parent, Error* error) {
    if (object.IsType("Mesh")) {
        parent->meshes.push_back(&object);
    } else if (object.IsType("FrameTransformMatrix")) {
        return ReadFrameTransform(object, &parent->transform, error);
    } else if (object.IsType("Frame")) {
        // The reference stays good through the recursion, which grows this node's child list and
        // not the parent's.
        FrameNode& node = parent->children.emplace_back();
        node.name = object.Name();
        node.object = &object;
        for (const Child& child : object.Children()) {
            if (child.isReference || !child.object) continue;
            if (!AddObject(*child.object, &node, error)) return false;
        }
    }
    return true;
}

}  // namespace

bool BuildFrameTree(const Document& doc, FrameNode* root, Error* error) {
    *root = FrameNode{};
    for (const DataObject* object : doc.Objects()) {
        if (!AddObject(*object, root, error)) return false;
    }
    return true;
}

std::size_t CountFrames(const FrameNode& node) {
    // A root with two frames, one of them holding a third, gives 2 + 1 = 3.
    std::size_t count = node.children.size();
    for (const FrameNode& child : node.children) count += CountFrames(child);
    return count;
}

}  // namespace xfile
