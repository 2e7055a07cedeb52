#pragma once

// A frame of an animated model: its name, the local matrix from the file, the track that
// drives it (if any) and the combined matrix the posing step writes.

#include <cstdint>

#include "platform/graphics/Device.h"
#include "scene/Animation.h"
#include "scene/RefList.h"

namespace xfile {
class DataObject;
}

class CAnimMesh;

class CAnimFrame : public CRefNode {
public:
    CAnimFrame() = default;

    // Copies the 16 floats of a FrameTransformMatrix object into localMatrix.
    virtual void SetTransformFromData(const xfile::DataObject& data);
    virtual const char* GetName() const;
    virtual gfx::Matrix* GetCombinedMatrix();
    // Reads the frame object: its matrix, its child frames (each pushed to `frames` before its
    // own children) and its meshes. Returns the first error text of a child, or null.
    virtual const char* Load(const xfile::DataObject& data, CAnimFrame* parentFrame, TRefList<CAnimFrame>& frames,
                             TRefList<CAnimMesh>& meshes, uint32_t vertexFormat, gfx::Device* device);
    // Names longer than 255 characters are cut.
    virtual void SetName(const char* text);
    // Exact, case-sensitive comparison.
    virtual bool NameEquals(const char* text) const;
    virtual void SetAnimation(CAnimation* track);

    CAnimFrame* parent = nullptr;  // null for the root
    char name[kAnimNameSize] = {};
    gfx::Matrix localMatrix;
    CAnimation* animation = nullptr;  // not counted; held by the model's track list
    gfx::Matrix combinedMatrix;
};
