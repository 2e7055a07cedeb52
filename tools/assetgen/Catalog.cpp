#include <algorithm>
#include <set>
#include <string>

#include "Assets.h"

namespace assetgen {

namespace {

// Under the game's light from straight above and its white ambient light a face shows
// ambient + light * (its normal's y) times its colour, which on its own is 1x to 2x: every face
// looks alike. Solid, unlit-by-themselves materials of the ships, enemies and bosses take a dark
// ambient share and a strong share of the light (through the vertex colours), so that tops,
// bevels and flanks come out as clearly different shades.
constexpr float kAmbientShare = 0.45f;
constexpr float kLightShare = 1.4f;

void ShowForm(Mesh& mesh) {
    for (Material& m : mesh.materials) {
        bool glows = m.emissive.x > 0 || m.emissive.y > 0 || m.emissive.z > 0;
        if (glows || !m.texture.empty() || m.vertexColor) continue;
        auto scaled = [](Rgba c, float k) {
            return Rgba{std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
        };
        m.vertexColor = scaled(m.diffuse, kLightShare);
        m.diffuse = scaled(m.diffuse, kAmbientShare);
    }
    mesh.vertexColors = true;
}

void ShowForm(Frame& frame) {
    if (frame.mesh) ShowForm(*frame.mesh);
    for (Frame& child : frame.children) ShowForm(child);
}

// Bullets, shots, sparks and the key meshes the boss morphs between keep their own look.
bool ShowsForm(const std::string& file) {
    static const std::set<std::string> solid = {
        "mm.x",      "hx001.x",  "hx002.x",  "hx003.x", "hx004.x", "hx005.x",    "E001.x",     "E002.x",
        "E003.x",    "E004.x",   "E005.x",   "E011.x",  "E013.x",  "ET001.x",    "E0016.x",    "E0015_1.x",
        "E0015_3.x", "tyubox.x", "E001_2.x", "ude.x",   "E201.x",  "ar118_01.x", "ar118_02.x", "ar118_03.x"};
    return solid.count(file) != 0;
}

}  // namespace

std::vector<NamedModel> BuildAllModels() {
    std::vector<NamedModel> all;
    for (auto* build : {&BuildShipModels, &BuildEnemyModels, &BuildItemModels, &BuildBossModels})
        for (NamedModel& m : build()) {
            if (ShowsForm(m.file))
                for (Frame& f : m.model.frames) ShowForm(f);
            all.push_back(std::move(m));
        }
    return all;
}

}  // namespace assetgen
