// libFuzzer target: the .x reader, the frame tree and the mesh conversion on arbitrary bytes.
// Any input may be rejected; none may read out of bounds, hang or crash.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/xfile/FrameTree.h"
#include "platform/xfile/MeshData.h"
#include "platform/xfile/XFile.h"

namespace {

void Visit(const xfile::DataObject& object, int depth) {
    if (depth > xfile::Document::kMaxDepth) __builtin_trap();  // the reader bounds nesting
    if (object.IsType("Mesh")) {
        xfile::MeshData mesh;
        xfile::Error error;
        if (xfile::ConvertMesh(object, &mesh, &error)) {
            for (uint32_t index : mesh.indices) {
                if (index >= mesh.VertexCount()) __builtin_trap();
            }
            (void)xfile::ComputeAdjacency(mesh);
        }
    } else if (object.IsType("Material")) {
        xfile::MaterialData material;
        (void)xfile::ReadMaterial(object, &material, nullptr);
    }
    // Walk every member's values the way callers read them.
    for (const xfile::MemberSlot& slot : object.Members()) {
        xfile::DataReader r = object.MemberReader(slot);
        uint8_t byte;
        while (r.ReadU8(&byte)) {}
    }
    std::string_view text;
    xfile::DataReader strings = object.Reader();
    while (strings.ReadString(&text) || strings.Skip(1)) {}
    for (const xfile::Child& child : object.Children()) {
        if (!child.isReference && child.object) Visit(*child.object, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xfile::Error error;
    auto doc = xfile::Document::Parse({data, size}, &error);
    if (!doc) return 0;
    for (const xfile::DataObject* object : doc->Objects()) Visit(*object, 0);
    xfile::FrameNode root;
    (void)xfile::BuildFrameTree(*doc, &root, &error);
    (void)xfile::CountFrames(root);
    return 0;
}
