#pragma once

// A named frame of a model: a local matrix, at most one mesh, a first child and a next
// sibling. A frame holds the rest of its sibling chain and its children. Links are shared
// pointers because entity copies share the frames of their prototype: a copy keeps what it
// refers to alive but never destroys it.

#include <memory>

#include "platform/graphics/Device.h"
#include "scene/SceneMesh.h"

class CSceneFrame {
public:
    explicit CSceneFrame(const char* frameName);
    virtual ~CSceneFrame();
    CSceneFrame& operator=(const CSceneFrame&) = delete;

    // Visit the mesh, then the children, then the following siblings; results are ignored.
    gfx::Result RestoreVolatile(gfx::Device* device);
    gfx::Result ReleaseVolatile();
    // Destroys the meshes and drops the links of this frame, its children and its siblings.
    gfx::Result Destroy();
    // Draws this frame and its children under the parent matrix (the current WORLD transform
    // when null), then the following siblings; WORLD is set back to the parent matrix.
    gfx::Result Render(gfx::Device* device, bool drawOpaque, bool drawTranslucent, const gfx::Matrix* parent);

    char name[kSceneNameSize] = {};
    gfx::Matrix transform;
    std::shared_ptr<CSceneMesh> mesh;
    std::shared_ptr<CSceneFrame> next;
    std::shared_ptr<CSceneFrame> child;

protected:
    // Copies the name, the matrix and the links (the frames and mesh are shared).
    CSceneFrame(const CSceneFrame&) = default;
};
