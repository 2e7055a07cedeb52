/*
 * Turns a loaded document into a tree of frames and draws that tree. Create hands each top-level
 * object to LoadFrame, which calls itself for nested objects, passes meshes to LoadMesh and writes
 * matrices into the parent, so a matrix outside any frame lands in the root's own transform.
 * Render combines that transform with the caller's matrix and draws the children in two passes.
 */
#include "scene/SceneFile.h"

#include "platform/graphics/MathUtil.h"
#include "platform/xfile/DocumentCache.h"
#include "text/DataFile.h"

CSceneFile::CSceneFile() : CSceneFrame("CD3DFile_Root") {}

gfx::Result CSceneFile::Create(gfx::Device* device, const char* fileName, xfile::Error* error) {
    char path[kPathBufferSize];
    FindDataFile(path, fileName ? fileName : "");
    xfile::Error loadError;
    const std::shared_ptr<const xfile::Document> document = xfile::DocumentCache::Process().Load(path, &loadError);
    if (!document) {
        if (error) *error = loadError;
        return gfx::kFail;
    }
    for (const xfile::DataObject* object : document->Objects()) {
        if (gfx::Failed(LoadFrame(device, *object, this))) {
            if (error)
                *error = {object->Offset(), "could not load " + object->TypeName() + " \"" + object->Name() + "\""};
            return gfx::kFail;
        }
    }
    return gfx::kOk;
}

gfx::Result CSceneFile::LoadFrame(gfx::Device* device, const xfile::DataObject& object, CSceneFrame* parent) {
    if (object.IsType("Mesh")) return LoadMesh(device, object, parent);
    if (object.IsType("FrameTransformMatrix")) {
        // Read into a local first, so a matrix that cannot be read leaves the parent's transform
        // untouched.
        gfx::Matrix matrix;
        xfile::DataReader reader = object.Reader();
        if (!reader.ReadFloats(&matrix.m[0][0], 16)) return gfx::kFail;
        parent->transform = matrix;
        return gfx::kOk;
    }
    if (object.IsType("Frame")) {
        auto frame = std::make_shared<CSceneFrame>(object.Name().c_str());
        // The new frame goes to the front of the chain, so siblings end up in reverse file order:
        // A, B, C are visited as C, B, A.
        frame->next = std::move(parent->child);
        parent->child = frame;
        for (const xfile::Child& child : object.Children()) {
            // References are passed over, so only objects nested in the frame itself are loaded.
            if (child.isReference || child.object == nullptr) continue;
            gfx::Result hr = LoadFrame(device, *child.object, frame.get());
            if (gfx::Failed(hr)) return hr;
        }
    }
    // Objects of other types are ignored and do not fail the load.
    return gfx::kOk;
}

gfx::Result CSceneFile::LoadMesh(gfx::Device* device, const xfile::DataObject& object, CSceneFrame* parent) {
    // A frame holds one mesh, so a second one under the same parent fails the whole load.
    if (parent->mesh) return gfx::kFail;
    parent->mesh = std::make_shared<CSceneMesh>(object.Name().c_str());
    parent->mesh->CreateFromData(device, object);
    return gfx::kOk;
}

gfx::Result CSceneFile::Render(gfx::Device* device, const gfx::Matrix* matrix) {
    // A frame tree's drawing changes nothing but the device.
    if (!device->Draws()) return gfx::kOk;
    gfx::Matrix saved;
    if (matrix != nullptr) {
        saved = *matrix;
    } else {
        device->GetTransform(gfx::TransformType::World, &saved);
    }
    gfx::Matrix world;
    gfx::MatrixMultiply(&world, &transform, &saved);
    device->SetTransform(gfx::TransformType::World, world);
    SetMeshDrawStates(device);
    if (child) {
        // Two walks of the whole tree let translucent subsets blend over the opaque ones of every
        // frame, not just of their own.
        child->Render(device, true, false, &world);
        child->Render(device, false, true, &world);
    }
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    device->SetTransform(gfx::TransformType::World, saved);
    return gfx::kOk;
}
