/*
 * Stores the material, texture and triangle range of one part of a mesh and hands them back.
 */
#include "scene/MaterialNode.h"

CMaterialNode::CMaterialNode() {
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
}

void CMaterialNode::SetRange(uint32_t first, uint32_t triangles) {
    start = first;
    count = triangles;
}

void CMaterialNode::SetMaterial(const gfx::Material* value) {
    // Null leaves the material as it was, so the constructor's white can survive.
    if (value != nullptr) material = *value;
}

void CMaterialNode::SetTexture(std::shared_ptr<gfx::Texture> value) { texture = std::move(value); }

// Points into the node, so it is valid only while the node lives.
const gfx::Material* CMaterialNode::GetMaterial() const { return &material; }

std::shared_ptr<gfx::Texture> CMaterialNode::GetTexture() const { return texture; }

uint32_t CMaterialNode::GetStart() const { return start; }

uint32_t CMaterialNode::GetCount() const { return count; }
