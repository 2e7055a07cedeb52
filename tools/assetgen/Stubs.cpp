/*
 * Supplies empty results for the boss models, textures, shader, music and clips, and a fresh 32 x
 * 32 image for the icon.
 */
#include "Assets.h"
namespace assetgen {


std::vector<NamedModel> BuildBossModels() { return {}; }
std::vector<NamedImage> BuildTextures() { return {}; }
Image BuildIcon() { return Image(32, 32); }
std::string MorphVertexShader() { return ""; }
std::vector<uint8_t> ComposeMusic() { return {}; }
std::vector<uint8_t> SynthStartClip() { return {}; }
std::vector<uint8_t> SynthHitClip() { return {}; }
std::vector<uint8_t> SynthMoveClip() { return {}; }
}
