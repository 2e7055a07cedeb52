#pragma once

// Small .x fixtures written into a temporary directory, effect quad vertices, and helpers to
// read what the recording device drew.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/RecordingDevice.h"
#include "scene/EffectSprite.h"
#include "support/TempDir.h"

namespace scenetest {

using TempDir = testsupport::TempDir;

struct MaterialDesc {
    float r, g, b, a;
    std::string texture;    // empty: none
    float specular = 0.5f;  // grey
};

// A vertex of an effect quad at (x, 0, z): in the plane, facing up, opaque white.
inline EffectVertex UpVertex(float x, float z, float u, float v) { return {x, 0, z, 0, 1, 0, 0xFFFFFFFF, u, v}; }

inline std::string Num(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", v);
    return buffer;
}

// A Mesh with one triangle per entry of `faceMaterials` (the entry is the triangle's material),
// side by side along x, and the materials.
inline std::string MeshOfFaces(const std::string& name, const std::vector<int>& faceMaterials,
                               const std::vector<MaterialDesc>& materials) {
    const size_t n = faceMaterials.size();
    std::string s = "Mesh " + name + " {\n " + std::to_string(3 * n) + ";\n";
    for (size_t i = 0; i < n; ++i) {
        const float x = static_cast<float>(i);
        s += " " + Num(x) + ";0.0;0.0;,\n " + Num(x) + ";0.0;1.0;,\n " + Num(x + 1) + ";0.0;0.0;";
        s += (i + 1 == n) ? ";\n" : ",\n";
    }
    s += " " + std::to_string(n) + ";\n";
    for (size_t i = 0; i < n; ++i) {
        s += " 3;" + std::to_string(3 * i) + "," + std::to_string(3 * i + 1) + "," + std::to_string(3 * i + 2) + ";";
        s += (i + 1 == n) ? ";\n" : ",\n";
    }
    s += " MeshMaterialList {\n  " + std::to_string(materials.size()) + ";\n  " + std::to_string(n) + ";\n";
    for (size_t i = 0; i < n; ++i) s += "  " + std::to_string(faceMaterials[i]) + ((i + 1 == n) ? ";;\n" : ",\n");
    for (const MaterialDesc& m : materials) {
        s += "  Material {\n   " + Num(m.r) + ";" + Num(m.g) + ";" + Num(m.b) + ";" + Num(m.a) + ";;\n";
        s +=
            "   8.0;\n   " + Num(m.specular) + ";" + Num(m.specular) + ";" + Num(m.specular) + ";;\n   0.0;0.0;0.0;;\n";
        if (!m.texture.empty()) s += "   TextureFilename { \"" + m.texture + "\"; }\n";
        s += "  }\n";
    }
    s += " }\n}\n";
    return s;
}

// A Mesh object with one triangle per material, triangle i using material i.
inline std::string TriangleMesh(const std::string& name, const std::vector<MaterialDesc>& materials) {
    std::vector<int> faces(materials.size());
    for (size_t i = 0; i < faces.size(); ++i) faces[i] = static_cast<int>(i);
    return MeshOfFaces(name, faces, materials);
}

inline std::string Translation(float x, float y, float z) {
    return "FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, " + Num(x) + "," + Num(y) + "," +
           Num(z) + ",1.0;; }\n";
}

inline std::string Frame(const std::string& name, const std::string& body) {
    return "Frame " + name + " {\n" + body + "}\n";
}

inline std::string XFile(const std::string& body) { return "xof 0303txt 0032\n" + body; }

// Starts a scene and clears the device's record: what is recorded next is that scene's calls.
inline void StartRecordedScene(gfx::RecordingDevice& device) {
    device.BeginScene();
    device.ClearCalls();
}

// The draws recorded so far, in order.
inline std::vector<gfx::call::DrawIndexedPrimitive> Draws(const gfx::RecordingDevice& device) {
    std::vector<gfx::call::DrawIndexedPrimitive> draws;
    for (const gfx::DeviceCall& c : device.Calls()) {
        if (const auto* d = std::get_if<gfx::call::DrawIndexedPrimitive>(&c)) draws.push_back(*d);
    }
    return draws;
}

// The red channel of each draw's material: the fixtures use it to name the subset drawn.
inline std::vector<float> DrawnReds(const gfx::RecordingDevice& device) {
    std::vector<float> reds;
    for (const auto& d : Draws(device)) reds.push_back(d.state.material.diffuse.r);
    return reds;
}

inline gfx::Matrix TranslationMatrix(float x, float y, float z) {
    gfx::Matrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

}  // namespace scenetest
