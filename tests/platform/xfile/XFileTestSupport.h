#pragma once

// Helpers of the .x reader tests: corpus paths, parsing from text, a writer of binary token
// streams, and a walk that loads a file the way the scene loader does.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xfile/FrameTree.h"
#include "platform/xfile/MeshData.h"
#include "platform/xfile/XFile.h"

namespace xfile_test {

inline std::string CorpusPath(const std::string& name) { return std::string(HELIXMERE_XCORPUS_DIR) + "/" + name; }

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

inline std::unique_ptr<xfile::Document> ParseText(std::string_view text, xfile::Error* error = nullptr) {
    xfile::Error local;
    return xfile::Document::Parse(Bytes(text), error ? error : &local);
}

// Builds a binary-format body token by token.
class BinaryWriter {
public:
    explicit BinaryWriter(const char* header = "xof 0303bin 0032") : bytes_(header, header + 16) {}
    BinaryWriter& Token(uint16_t code) { return Raw(&code, 2); }
    BinaryWriter& Name(std::string_view name) {
        return Token(1).U32(static_cast<uint32_t>(name.size())).Raw(name.data(), name.size());
    }
    BinaryWriter& String(std::string_view s) {
        return Token(2).U32(static_cast<uint32_t>(s.size())).Raw(s.data(), s.size()).Token(20);
    }
    BinaryWriter& Integers(std::vector<uint32_t> values) {
        Token(6).U32(static_cast<uint32_t>(values.size()));
        for (uint32_t v : values) U32(v);
        return *this;
    }
    BinaryWriter& Floats(std::vector<float> values) {
        Token(7).U32(static_cast<uint32_t>(values.size()));
        for (float v : values) Raw(&v, 4);
        return *this;
    }
    BinaryWriter& Open() { return Token(10); }
    BinaryWriter& Close() { return Token(11); }
    BinaryWriter& U32(uint32_t v) { return Raw(&v, 4); }
    BinaryWriter& Raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// What loading a file as the scene loader does yields: frames, meshes converted, materials.
struct LoadedModel {
    std::unique_ptr<xfile::Document> doc;
    xfile::FrameNode root;
    std::vector<xfile::MeshData> meshes;
    std::size_t frames = 0;
    std::size_t triangles = 0;
    std::size_t vertices = 0;
    std::size_t materials = 0;
    std::size_t animationSets = 0;
};

inline bool CollectMeshes(const xfile::FrameNode& node, LoadedModel* model, xfile::Error* error) {
    for (const xfile::DataObject* object : node.meshes) {
        xfile::MeshData& mesh = model->meshes.emplace_back();
        if (!xfile::ConvertMesh(*object, &mesh, error)) return false;
        model->triangles += mesh.TriangleCount();
        model->vertices += mesh.VertexCount();
        model->materials += mesh.materials.size();
    }
    for (const xfile::FrameNode& child : node.children) {
        if (!CollectMeshes(child, model, error)) return false;
    }
    return true;
}

// False (with the error) when the file does not load or one of its meshes does not convert.
inline bool LoadModel(const std::string& path, LoadedModel* model, xfile::Error* error) {
    model->doc = xfile::Document::Load(path, error);
    if (!model->doc || !xfile::BuildFrameTree(*model->doc, &model->root, error)) return false;
    model->frames = xfile::CountFrames(model->root);
    for (const xfile::DataObject* object : model->doc->Objects()) {
        if (object->IsType("AnimationSet")) ++model->animationSets;
    }
    return CollectMeshes(model->root, model, error);
}

}  // namespace xfile_test
