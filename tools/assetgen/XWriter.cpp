/*
 * Turns a Model into the text form of the DirectX .x format. The frames are written first,
 * recursively with their meshes and materials, and then the animation set that refers to them by
 * name. The helpers append to one shared stream, and since values are identified by position
 * rather than by label, the order of the writes is part of the format. In the lists a comma
 * follows an item and a semicolon the last one, on top of the item's own closing semicolons.
 */
#include "XWriter.h"

#include <cstdio>
#include <sstream>

namespace assetgen {

std::string FormatFloat(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
    std::string s = buf;
    // Tiny negatives such as -0.0000001 round to this text; dropping the sign keeps the output
    // uniform.
    if (s == "-0.000000") s = "0.000000";
    return s;
}

namespace {

std::string Indent(int depth) { return std::string(static_cast<size_t>(depth) * 2, ' '); }

void WriteMatrix(std::ostringstream& o, const M4& m, int depth) {
    o << Indent(depth);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            o << FormatFloat(m.m[r][c]);
            // Row by row, 16 values; the double semicolon closes both the array and the matrix.
            o << (r == 3 && c == 3 ? ";;" : ",");
        }
    o << "\n";
}

void WriteMaterial(std::ostringstream& o, const Material& m, int depth) {
    std::string in = Indent(depth);
    o << in << "Material {\n";
    o << in << "  " << FormatFloat(m.diffuse.r) << ";" << FormatFloat(m.diffuse.g) << ";" << FormatFloat(m.diffuse.b)
      << ";" << FormatFloat(m.diffuse.a) << ";;\n";
    // The format expects diffuse, power, specular, emissive in this order.
    o << in << "  " << FormatFloat(m.power) << ";\n";
    o << in << "  " << FormatFloat(m.specular.x) << ";" << FormatFloat(m.specular.y) << ";" << FormatFloat(m.specular.z)
      << ";;\n";
    o << in << "  " << FormatFloat(m.emissive.x) << ";" << FormatFloat(m.emissive.y) << ";" << FormatFloat(m.emissive.z)
      << ";;\n";
    if (!m.texture.empty())
        o << in << "  TextureFilename {\n" << in << "    \"" << m.texture << "\";\n" << in << "  }\n";
    o << in << "}\n";
}

void WriteMesh(std::ostringstream& o, const Mesh& mesh, int depth) {
    std::string in = Indent(depth);
    std::string in2 = Indent(depth + 1);
    std::string in3 = Indent(depth + 2);
    size_t nv = mesh.vertices.size(), nf = mesh.faces.size();
    o << in << "Mesh " << mesh.name << " {\n";
    o << in2 << nv << ";\n";
    for (size_t i = 0; i < nv; ++i) {
        // A vertex reads "x;y;z;," and the last one "x;y;z;;".
        const V3& p = mesh.vertices[i].pos;
        o << in2 << FormatFloat(p.x) << ";" << FormatFloat(p.y) << ";" << FormatFloat(p.z) << ";"
          << (i + 1 == nv ? ";" : ",") << "\n";
    }
    // Used twice, for the positions and for the normals. Normals are stored one per vertex, so the
    // same indices serve both lists.
    auto faceList = [&](const std::string& ind) {
        o << ind << nf << ";\n";
        for (size_t i = 0; i < nf; ++i) {
            const auto& f = mesh.faces[i];
            o << ind << "3;" << f[0] << "," << f[1] << "," << f[2] << ";" << (i + 1 == nf ? ";" : ",") << "\n";
        }
    };
    faceList(in2);
    o << in2 << "MeshNormals {\n";
    o << in3 << nv << ";\n";
    for (size_t i = 0; i < nv; ++i) {
        const V3& n = mesh.vertices[i].normal;
        o << in3 << FormatFloat(n.x) << ";" << FormatFloat(n.y) << ";" << FormatFloat(n.z) << ";"
          << (i + 1 == nv ? ";" : ",") << "\n";
    }
    faceList(in3);
    o << in2 << "}\n";
    if (mesh.textured) {
        o << in2 << "MeshTextureCoords {\n" << in3 << nv << ";\n";
        for (size_t i = 0; i < nv; ++i)
            o << in3 << FormatFloat(mesh.vertices[i].u) << ";" << FormatFloat(mesh.vertices[i].v) << ";"
              << (i + 1 == nv ? ";" : ",") << "\n";
        o << in2 << "}\n";
    }
    if (mesh.vertexColors) {
        // Each vertex takes the vertex colour (or else the diffuse colour) of the material of a face
        // that uses it.
        std::vector<Rgba> colors(nv);
        for (size_t i = 0; i < nf; ++i) {
            const Material& m = mesh.materials[mesh.faceMaterials[i]];
            // Faces are visited in order, so the last face using a vertex decides: if faces 0 and
            // 5 share it, face 5's material wins. A vertex in no face keeps the default Rgba.
            for (uint32_t v : mesh.faces[i]) colors[v] = m.vertexColor.value_or(m.diffuse);
        }
        o << in2 << "MeshVertexColors {\n" << in3 << nv << ";\n";
        for (size_t i = 0; i < nv; ++i)
            o << in3 << i << ";" << FormatFloat(colors[i].r) << ";" << FormatFloat(colors[i].g) << ";"
              << FormatFloat(colors[i].b) << ";" << FormatFloat(colors[i].a) << ";;" << (i + 1 == nv ? ";" : ",")
              << "\n";
        o << in2 << "}\n";
    }
    o << in2 << "MeshMaterialList {\n";
    o << in3 << mesh.materials.size() << ";\n" << in3 << nf << ";\n";
    // One index per face into the materials written next, so those must stay in the order of
    // mesh.materials.
    for (size_t i = 0; i < nf; ++i) o << in3 << mesh.faceMaterials[i] << (i + 1 == nf ? ";" : ",") << "\n";
    for (const Material& m : mesh.materials) WriteMaterial(o, m, depth + 2);
    o << in2 << "}\n";
    o << in << "}\n";
}

// Children are nested inside their parent's braces, which makes their matrices relative to the
// parent.
void WriteFrame(std::ostringstream& o, const Frame& f, int depth) {
    std::string in = Indent(depth);
    o << in << "Frame " << f.name << " {\n";
    o << in << "  FrameTransformMatrix {\n";
    WriteMatrix(o, f.matrix, depth + 2);
    o << in << "  }\n";
    // A frame may have no mesh and serve only to group or place its children.
    if (f.mesh) WriteMesh(o, *f.mesh, depth + 1);
    for (const Frame& c : f.children) WriteFrame(o, c, depth + 1);
    o << in << "}\n";
}

}  // namespace

std::string WriteXFile(const Model& model) {
    std::ostringstream o;
    // The header declares format version 3.3, text encoding and 32-bit floats.
    o << "xof 0303txt 0032\n";
    for (const Frame& f : model.frames) WriteFrame(o, f, 0);
    // Without animations the whole set is left out rather than written empty.
    if (!model.animations.empty()) {
        o << "AnimationSet " << model.animationSetName << " {\n";
        for (const Animation& a : model.animations) {
            o << "  Animation {\n";
            // A reference by name, so it must match the name of a frame written above.
            o << "    { " << a.frame << " }\n";
            o << "    AnimationKey {\n";
            // Key type 4 is a matrix key, hence the count of 16 values after each time.
            o << "      4;\n";
            o << "      " << a.keys.size() << ";\n";
            for (size_t i = 0; i < a.keys.size(); ++i) {
                const auto& k = a.keys[i];
                o << "      " << k.time << ";16;";
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c) o << FormatFloat(k.matrix.m[r][c]) << ((r == 3 && c == 3) ? ";;" : ",");
                o << (i + 1 == a.keys.size() ? ";" : ",") << "\n";
            }
            o << "    }\n";
            o << "  }\n";
        }
        o << "}\n";
    }
    return o.str();
}

}  // namespace assetgen
