#pragma once

// The frame hierarchy of a parsed file: Frame objects with their FrameTransformMatrix and the
// Mesh objects they hold, in file order. Only data-object children count; references and
// other object types are passed over.

#include <array>
#include <string>
#include <vector>

#include "platform/xfile/XFile.h"

namespace xfile {

constexpr std::array<float, 16> kIdentityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct FrameNode {
    std::string name;
    const DataObject* object = nullptr;  // the Frame object; null for the root
    std::array<float, 16> transform = kIdentityMatrix;
    std::vector<const DataObject*> meshes;  // Mesh objects directly inside, file order
    std::vector<FrameNode> children;        // child frames, file order
};

// Builds the tree below an unnamed root: top-level Frames become the root's children, and
// top-level Mesh and FrameTransformMatrix objects belong to the root itself. A later
// FrameTransformMatrix of the same frame replaces an earlier one.
bool BuildFrameTree(const Document& doc, FrameNode* root, Error* error);

// Frames below (not counting) `node`.
std::size_t CountFrames(const FrameNode& node);

}  // namespace xfile
