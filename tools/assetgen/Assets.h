// Every generated asset, by the file name the game asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"
#include "Mesh.h"

namespace assetgen {

struct NamedModel {
    std::string file;  // e.g. "mm.x"
    Model model;
};

struct NamedImage {
    std::string file;  // e.g. "flash.bmp"
    Image image;
};

std::vector<NamedModel> BuildShipModels();   // the player's ship, shots and missiles
std::vector<NamedModel> BuildEnemyModels();  // enemies, bullets, debris
std::vector<NamedModel> BuildItemModels();   // notices, capsules, bomb pieces, ending words
std::vector<NamedModel> BuildBossModels();   // spinning boss, final boss parts and key meshes
std::vector<NamedModel> BuildAllModels();

std::vector<NamedImage> BuildTextures();
Image BuildIcon();

std::string MorphVertexShader();

std::vector<uint8_t> ComposeMusic();  // Standard MIDI File bytes
std::vector<uint8_t> SynthStartClip();
std::vector<uint8_t> SynthHitClip();
std::vector<uint8_t> SynthMoveClip();

}  // namespace assetgen
