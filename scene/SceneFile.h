#pragma once

// The root frame of one loaded .x file, and the base of every game entity. Its own mesh (a
// Mesh object outside any Frame) is kept but never drawn.

#include "scene/SceneFrame.h"

namespace xfile {
class DataObject;
struct Error;
}  // namespace xfile

class CSceneFile : public CSceneFrame {
public:
    CSceneFile();

    // Reads the file's frames and meshes into this root. Frames read before a failure stay.
    // `error` (may be null) receives the reader's message when the file cannot be read.
    gfx::Result Create(gfx::Device* device, const char* fileName, xfile::Error* error = nullptr);
    gfx::Result LoadFrame(gfx::Device* device, const xfile::DataObject& object, CSceneFrame* parent);
    gfx::Result LoadMesh(gfx::Device* device, const xfile::DataObject& object, CSceneFrame* parent);

    using CSceneFrame::Render;
    // Draws the children under `transform` x matrix (the current WORLD when null): every opaque
    // subset of the tree first, then every translucent one.
    gfx::Result Render(gfx::Device* device, const gfx::Matrix* matrix);

protected:
    CSceneFile(const CSceneFile&) = default;
};
