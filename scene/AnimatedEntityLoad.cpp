/*
 * Builds an animated entity from an x-file document. CreateAnimatedEntity makes the object and
 * calls Load, which opens the document and walks its top-level objects, turning frames, meshes and
 * animation sets into nodes on the entity's lists. Top-level frames and meshes load under one root
 * frame. Animations find their frames by name in the frame list, so a track binds to the frames
 * listed by then. Errors travel as text, with null for success.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "platform/window/MessageBox.h"
#include "platform/window/ResourceTable.h"
#include "platform/xfile/DocumentCache.h"
#include "scene/AnimatedEntity.h"
#include "text/DataFile.h"

namespace {

// The file found by the data-file lookup, else the compiled-in resource of type "XFILE" under
// that name or, as resources are named by file name alone, under the part after the last
// separator.
std::shared_ptr<const xfile::Document> OpenModel(const std::string& fileName,
                                                 const platform::ResourceTable& resources) {
    std::string path = fileName;
    // Gives both separator styles one form for the search for the last separator: "a\b.x" becomes
    // "a/b.x", whose last resort is the resource "b.x". The data-file lookup and the first
    // resource lookup still get the name as passed.
    std::replace(path.begin(), path.end(), '\\', '/');
    xfile::Error error;
    if (!path.empty()) {
        char found[kPathBufferSize];
        const bool located = gfx::Succeeded(FindDataFile(found, fileName.c_str()));
        if (auto document = xfile::DocumentCache::Process().Load(located ? found : path, &error)) return document;
    }
    auto bytes = resources.Find("XFILE", fileName);
    if (!bytes) {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos) bytes = resources.Find("XFILE", path.substr(slash + 1));
    }
    if (!bytes) return nullptr;
    return xfile::Document::Parse(*bytes, &error);
}

}  // namespace

const char* CAnimatedEntity::Load(const char* fileName, gfx::Device* modelDevice, uint32_t vertexFormat) {
    device = modelDevice;
    rootFrame = new CAnimFrame();
    rootFrame->SetName("MASTER_FRAME");
    // Being in the list, the root can also be the target of an animation that names it.
    frames.PushBack(rootFrame);

    // The reader needs no file object and knows the standard templates, so the first two
    // error texts never arise here.
    const platform::ResourceTable& table = resources != nullptr ? *resources : platform::ResourceTable::Executable();
    const std::shared_ptr<const xfile::Document> document = OpenModel(fileName != nullptr ? fileName : "", table);
    if (!document) return kErrorEnumObject;

    for (const xfile::DataObject* object : document->Objects()) {
        const char* error = nullptr;
        if (object->IsType("Frame")) {
            auto* frame = new CAnimFrame();
            // Listed before loading, so the list already holds the frame if Load returns an error.
            frames.PushBack(frame);
            error = frame->Load(*object, rootFrame, frames, meshes, vertexFormat, device);
        } else if (object->IsType("Mesh")) {
            auto* mesh = new CAnimMesh();
            meshes.PushBack(mesh);
            error = mesh->Load(*object, rootFrame, vertexFormat, device);
        } else if (object->IsType("AnimationSet")) {
            LoadAnimationSet(*object);
        }
        if (error != nullptr) return error;
    }
    return nullptr;
}

void CAnimatedEntity::LoadAnimationSet(const xfile::DataObject& data) {
    for (const xfile::Child& child : data.Children()) {
        if (child.isReference || child.object == nullptr || !child.object->IsType("Animation")) continue;
        auto* track = new CAnimation();
        animations.PushBack(track);
        track->Load(*child.object, frames);
    }
}

bool CreateAnimatedEntity(const char* fileName, std::unique_ptr<CAnimatedEntity>* slot, uint32_t vertexFormat,
                          gfx::Device* device, wnd::MessageBoxes& boxes, const platform::ResourceTable* resources) {
    if (slot == nullptr) return false;
    // The previous entity is destroyed before the new one loads. After a failed load the slot
    // holds the partly filled new entity, not null, so callers must go by the return value.
    slot->reset();
    *slot = std::make_unique<CAnimatedEntity>();
    (*slot)->resources = resources;
    // Load chooses its resource table from the member assigned just above, so that assignment has
    // to come first.
    const char* error = (*slot)->Load(fileName, device, vertexFormat);
    if (error != nullptr) {
        boxes.Show(nullptr, error, "Error", wnd::MessageBoxIcon::Error);
        return false;
    }
    return true;
}
