#pragma once

// Fixtures of the animated-model tests: small .x models written into a temporary directory,
// and readers of what the recording device was given.

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/RecordingDevice.h"
#include "tests/scene/SceneTestSupport.h"

namespace animtest {

using scenetest::Frame;
using scenetest::Num;
using scenetest::TempDir;
using scenetest::Translation;
using scenetest::XFile;

// A Mesh with one triangle per entry of `faceMaterials` (the entry is the triangle's material)
// and `materialReds.size()` materials, material i with red = materialReds[i].
inline std::string Mesh(const std::string& name, const std::vector<int>& faceMaterials,
                        const std::vector<float>& materialReds, const std::string& texture = "") {
    std::vector<scenetest::MaterialDesc> materials;
    for (float red : materialReds) materials.push_back({red, 0.5f, 0.25f, 1.0f, texture, 0.0f});
    return scenetest::MeshOfFaces(name, faceMaterials, materials);
}

// An Animation driving `frame` with one key block of the given type; each key is its time and
// its values as the file writes them.
struct Key {
    int time;
    std::vector<float> values;
};
inline std::string KeyBlock(int type, const std::vector<Key>& keys) {
    std::string s = "AnimationKey {\n " + std::to_string(type) + ";\n " + std::to_string(keys.size()) + ";\n";
    for (size_t i = 0; i < keys.size(); ++i) {
        s += " " + std::to_string(keys[i].time) + ";" + std::to_string(keys[i].values.size()) + ";";
        for (size_t v = 0; v < keys[i].values.size(); ++v) s += (v ? "," : "") + Num(keys[i].values[v]);
        s += (i + 1 == keys.size()) ? ";;;\n" : ";;,\n";
    }
    return s + "}\n";
}
inline std::string Animation(const std::string& frame, const std::string& blocks) {
    return "Animation {\n { " + frame + " }\n" + blocks + "}\n";
}

template <class Call>
std::vector<Call> CallsOf(const gfx::RecordingDevice& device) {
    std::vector<Call> out;
    for (const gfx::DeviceCall& c : device.Calls())
        if (const auto* typed = std::get_if<Call>(&c)) out.push_back(*typed);
    return out;
}

inline std::vector<gfx::call::SetVertexShaderConstant> ConstantsAt(const gfx::RecordingDevice& device, uint32_t reg) {
    std::vector<gfx::call::SetVertexShaderConstant> out;
    for (const auto& c : CallsOf<gfx::call::SetVertexShaderConstant>(device))
        if (c.reg == reg) out.push_back(c);
    return out;
}

inline std::vector<float> Floats(const void* data, size_t count) {
    std::vector<float> out(count);
    std::memcpy(out.data(), data, count * sizeof(float));
    return out;
}

}  // namespace animtest
