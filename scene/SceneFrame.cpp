/*
 * Walks a tree of frames to restore, release, destroy or draw its meshes. These walks loop along
 * the next links and call themselves only for child, so a call on any frame also covers the
 * siblings after it. When drawing, each frame multiplies its matrix with its parent's and passes
 * the product down to its children.
 */
#include "scene/SceneFrame.h"

#include "platform/graphics/MathUtil.h"
#include "text/CopyBounded.h"

// Sibling chains are walked in loops rather than by recursion, so a file with very many
// siblings cannot exhaust the stack; the nesting of children is bounded by the file reader.

CSceneFrame::CSceneFrame(const char* frameName) { CopyBounded(name, frameName ? frameName : "", sizeof(name)); }

CSceneFrame::~CSceneFrame() {
    // While the local is the only holder, each pass takes over the next link before the old
    // sibling dies, so that sibling's destructor finds no chain to follow. The loop stops at a
    // sibling that is also held elsewhere and leaves its chain whole.
    std::shared_ptr<CSceneFrame> sibling = std::move(next);
    while (sibling && sibling.use_count() == 1) sibling = std::move(sibling->next);
}

gfx::Result CSceneFrame::RestoreVolatile(gfx::Device* device) {
    for (CSceneFrame* frame = this; frame != nullptr; frame = frame->next.get()) {
        if (frame->mesh) frame->mesh->RestoreVolatile(device);
        if (frame->child) frame->child->RestoreVolatile(device);
    }
    return gfx::kOk;
}

gfx::Result CSceneFrame::ReleaseVolatile() {
    for (CSceneFrame* frame = this; frame != nullptr; frame = frame->next.get()) {
        if (frame->mesh) frame->mesh->ReleaseVolatile();
        if (frame->child) frame->child->ReleaseVolatile();
    }
    return gfx::kOk;
}

gfx::Result CSceneFrame::Destroy() {
    std::shared_ptr<CSceneFrame> keep;  // holds the sibling being visited
    for (CSceneFrame* frame = this; frame != nullptr;) {
        if (frame->mesh) frame->mesh->Destroy();
        if (frame->child) frame->child->Destroy();
        // The links are dropped only after Destroy has gone through the mesh and the children,
        // including those shared with copies.
        frame->mesh.reset();
        frame->child.reset();
        // Taken out before keep is reassigned, since that may destroy the current frame and its
        // next member.
        std::shared_ptr<CSceneFrame> following = std::move(frame->next);
        keep = std::move(following);
        frame = keep.get();
    }
    return gfx::kOk;
}

gfx::Result CSceneFrame::Render(gfx::Device* device, bool drawOpaque, bool drawTranslucent, const gfx::Matrix* parent) {
    gfx::Matrix saved;
    if (parent != nullptr) {
        saved = *parent;
    } else {
        device->GetTransform(gfx::TransformType::World, &saved);
    }
    for (CSceneFrame* frame = this; frame != nullptr; frame = frame->next.get()) {
        gfx::Matrix world;
        // Multiplied with saved, not with the previous product, so siblings do not inherit each
        // other's matrices.
        gfx::MatrixMultiply(&world, &frame->transform, &saved);
        device->SetTransform(gfx::TransformType::World, world);
        if (frame->mesh) frame->mesh->Render(device, drawOpaque, drawTranslucent);
        if (frame->child) frame->child->Render(device, drawOpaque, drawTranslucent, &world);
        device->SetTransform(gfx::TransformType::World, saved);
    }
    return gfx::kOk;
}
