/*
 * Turns the nested frame objects of a model file into frames linked upwards by parent pointers.
 * Load recurses through the child frames and hands the same two lists down, so the whole tree ends
 * up flat in them.
 */
#include "scene/AnimFrame.h"

#include <cstring>

#include "platform/xfile/XFile.h"
#include "scene/AnimMesh.h"
#include "text/CopyBounded.h"

void CAnimFrame::SetTransformFromData(const xfile::DataObject& data) {
    gfx::Matrix matrix;
    xfile::DataReader reader = data.Reader();
    // Reading into a temporary keeps localMatrix as it was when the data does not yield 16 floats.
    if (reader.ReadFloats(&matrix.m[0][0], 16)) localMatrix = matrix;
}

const char* CAnimFrame::GetName() const { return name; }

gfx::Matrix* CAnimFrame::GetCombinedMatrix() { return &combinedMatrix; }

const char* CAnimFrame::Load(const xfile::DataObject& data, CAnimFrame* parentFrame, TRefList<CAnimFrame>& frames,
                             TRefList<CAnimMesh>& meshes, uint32_t vertexFormat, gfx::Device* device) {
    parent = parentFrame;
    SetName(data.Name().c_str());
    for (const xfile::Child& child : data.Children()) {
        // Only objects nested in place are loaded; references and empty children are passed over.
        if (child.isReference || child.object == nullptr) continue;
        const xfile::DataObject& object = *child.object;
        const char* error = nullptr;
        if (object.IsType("FrameTransformMatrix")) {
            SetTransformFromData(object);
        } else if (object.IsType("Frame")) {
            auto* frame = new CAnimFrame();
            // The list holds the frame before its load can fail, so an early error return leaves
            // no frame without a holder.
            frames.PushBack(frame);
            error = frame->Load(object, this, frames, meshes, vertexFormat, device);
        } else if (object.IsType("Mesh")) {
            auto* mesh = new CAnimMesh();
            meshes.PushBack(mesh);
            error = mesh->Load(object, this, vertexFormat, device);
        }
        if (error != nullptr) return error;
    }
    return nullptr;
}

void CAnimFrame::SetName(const char* text) {
    std::memset(name, 0, sizeof(name));
    CopyBounded(name, text != nullptr ? text : "", sizeof(name));
}

bool CAnimFrame::NameEquals(const char* text) const { return text != nullptr && std::strcmp(name, text) == 0; }

void CAnimFrame::SetAnimation(CAnimation* track) { animation = track; }
