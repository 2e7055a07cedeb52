/*
 * Turns one model file into a ModelSummary and prints that summary as a JSON line. SummariseModel
 * loads the document, notes its format and animation sets, builds the frame tree and lets Visit
 * add up the geometry. A failure at any of these stages lands in the summary's error field, and
 * whatever was gathered before it stays in place. ToJson therefore writes the same keys for a good
 * file and a failed one.
 */
#include "tools/xinfo/ModelSummary.h"

#include <algorithm>
#include <cstdio>

#include "platform/xfile/FrameTree.h"
#include "platform/xfile/MeshData.h"
#include "platform/xfile/XFile.h"

namespace xinfo {

namespace {

// Counts frames and converts meshes below `node`; false with `error` at the first failure.
bool Visit(const xfile::FrameNode& node, ModelSummary* s, std::string* error) {
    // Runs before any conversion, so a frame with two meshes adds none to the totals, though its
    // caller has already counted the frame itself.
    if (node.meshes.size() > 1) {
        *error = "frame '" + node.name + "' holds more than one mesh";
        return false;
    }
    for (const xfile::DataObject* meshObject : node.meshes) {
        xfile::MeshData mesh;
        xfile::Error e;
        if (!xfile::ConvertMesh(*meshObject, &mesh, &e)) {
            *error = e.ToString();
            return false;
        }
        // Totals grow only after a successful conversion; a mesh that fails adds nothing, while
        // earlier meshes stay counted.
        ++s->meshes;
        s->triangles += mesh.TriangleCount();
        s->vertices += mesh.VertexCount();
        s->materials += mesh.materials.size();
        for (const xfile::MaterialData& m : mesh.materials) {
            // Materials count with repeats, textures without: materials naming a.png, b.png and
            // a.png add 3 to materials and two entries here. The linear search keeps first-seen
            // order.
            if (!m.textureFilename.empty() &&
                std::find(s->textures.begin(), s->textures.end(), m.textureFilename) == s->textures.end()) {
                s->textures.push_back(m.textureFilename);
            }
        }
    }
    for (const xfile::FrameNode& child : node.children) {
        // Counted on the parent's side, so the root passed in by SummariseModel is not included: a
        // root with one child that has two children gives 3.
        ++s->frames;
        if (!Visit(child, s, error)) return false;
    }
    return true;
}

void AppendJsonString(std::string* out, std::string_view text) {
    out->push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char buffer[8];
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out->append(buffer);
        } else if (c < 0x80) {
            out->push_back(static_cast<char>(c));
        } else {
            // Keep well-formed UTF-8; other bytes (names in a legacy code page) become their
            // Latin-1 code points so the line stays valid JSON.
            std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            bool valid = length > 0 && c < 0xF5 && i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k) {
                valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            }
            if (valid) {
                out->append(text.substr(i, length));
                // The loop's own ++i steps over the last byte of the sequence.
                i += length - 1;
            } else {
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out->append(buffer);
            }
        }
    }
    out->push_back('"');
}

}  // namespace

ModelSummary SummariseModel(const std::string& path) {
    ModelSummary s;
    s.file = path;
    xfile::Error error;
    std::unique_ptr<xfile::Document> doc = xfile::Document::Load(path, &error);
    if (!doc) {
        s.error = error.ToString();
        // Say what the header claims even when the body failed.
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            uint8_t header[16];
            xfile::FileHeader h;
            // A file shorter than 16 bytes leaves format empty, which ToJson writes as null.
            if (std::fread(header, 1, sizeof header, f) == sizeof header && xfile::ReadHeader(header, &h, nullptr)) {
                s.format = h.compressed ? "compressed" : h.binary ? "binary" : "text";
            }
            std::fclose(f);
        }
        return s;
    }
    const xfile::FileHeader& h = doc->Header();
    // Compression is tested first, so a file with both flags set reports "compressed".
    s.format = h.compressed ? "compressed" : h.binary ? "binary" : "text";
    // Counted ahead of the frame tree, so the number is still reported when building the tree
    // fails.
    for (const xfile::DataObject* object : doc->Objects()) {
        if (object->IsType("AnimationSet")) ++s.animationSets;
    }
    xfile::FrameNode root;
    if (!xfile::BuildFrameTree(*doc, &root, &error)) {
        s.error = error.ToString();
        return s;
    }
    std::string message;
    if (!Visit(root, &s, &message)) s.error = message;
    return s;
}

std::string ToJson(const ModelSummary& s) {
    std::string out = "{\"file\":";
    AppendJsonString(&out, s.file);
    out += ",\"format\":";
    if (s.format.empty()) {
        out += "null";
    } else {
        AppendJsonString(&out, s.format);
    }
    out += ",\"frames\":" + std::to_string(s.frames);
    out += ",\"meshes\":" + std::to_string(s.meshes);
    out += ",\"triangles\":" + std::to_string(s.triangles);
    out += ",\"vertices\":" + std::to_string(s.vertices);
    out += ",\"materials\":" + std::to_string(s.materials);
    out += ",\"textures\":[";
    for (std::size_t i = 0; i < s.textures.size(); ++i) {
        if (i) out += ',';
        AppendJsonString(&out, s.textures[i]);
    }
    out += "],\"animation_sets\":" + std::to_string(s.animationSets);
    out += ",\"error\":";
    if (s.error) {
        AppendJsonString(&out, *s.error);
    } else {
        out += "null";
    }
    out += '}';
    return out;
}

}  // namespace xinfo
