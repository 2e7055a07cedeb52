// Shared palette and shape helpers of the models.
#pragma once

#include <string>

#include "Assets.h"
#include "Mesh.h"

namespace assetgen {

// The light shines straight down and the ambient light is white, so a face shows its diffuse
// colour times (1 + its normal's y): colours are kept near half brightness so that faces
// turned toward the camera light up and the sides stay darker.
namespace palette {
inline Material Hull() { return Paint(0.42f, 0.44f, 0.50f); }
inline Material HullDark() { return Paint(0.20f, 0.22f, 0.28f); }
inline Material PlayerBlue() { return Paint(0.12f, 0.26f, 0.55f); }
inline Material PlayerTrim() { return Paint(0.55f, 0.20f, 0.08f); }
inline Material Canopy() { return Paint(0.20f, 0.60f, 0.75f, 0.5f, 40); }
inline Material EngineGlow() { return Paint(1.0f, 0.55f, 0.15f, 0.9f); }
inline Material ShotCyan() { return Paint(0.10f, 0.45f, 0.60f, 0.4f); }
inline Material ShotLime() { return Paint(0.30f, 0.55f, 0.05f, 0.4f); }
inline Material EnemyRed() { return Paint(0.55f, 0.10f, 0.12f); }
inline Material EnemyMagenta() { return Paint(0.50f, 0.12f, 0.45f); }
inline Material EnemyViolet() { return Paint(0.30f, 0.14f, 0.50f); }
inline Material EnemyOrange() { return Paint(0.60f, 0.30f, 0.06f); }
inline Material EnemyTeal() { return Paint(0.08f, 0.40f, 0.38f); }
inline Material EnemyGold() { return Paint(0.55f, 0.42f, 0.10f); }
inline Material EnemySteel() { return Paint(0.30f, 0.30f, 0.34f); }
inline Material EyeRed() { return Paint(1.0f, 0.15f, 0.10f, 0.8f, 30); }
inline Material EyeYellow() { return Paint(1.0f, 0.85f, 0.2f, 0.8f, 30); }
// Enemy bullets glow as much as they are lit (emissive equal to diffuse), so even a halo's rim,
// lit by the ambient light alone, shows twice its diffuse colour: warm, light colours far in
// hue from the player's cyan and lime shots and from the dim blue stars, also to colour-blind
// eyes. Their cores are a pale warm yellow, not the white of a star.
inline Material BulletCore() { return Paint(0.333f, 0.30f, 0.183f, 1.0f); }
inline Material BulletHalo() { return Paint(0.50f, 0.21f, 0.05f, 1.0f); }
inline Material LanceCore() { return Paint(0.333f, 0.283f, 0.133f, 1.0f); }
inline Material LanceHalo() { return Paint(0.50f, 0.275f, 0.05f, 1.0f); }
inline Material PlasmaHalo() { return Paint(0.50f, 0.20f, 0.08f, 1.0f); }
inline Material PlasmaSpike() { return Paint(0.50f, 0.30f, 0.06f, 1.0f); }
inline Material BulletOrange() { return Paint(0.60f, 0.22f, 0.02f, 0.3f); }
inline Material Black() { return Paint(0.05f, 0.05f, 0.07f); }
inline Material White() { return Paint(0.5f, 0.5f, 0.5f, 0.3f); }
}  // namespace palette

inline Material WithAlpha(Material m, float a) {
    m.diffuse.a = a;
    return m;
}

// Words in blocks of the pixel font, lying in the xz plane: x to the right, rows going toward
// -z, tops facing +y. `cell` is the size of one font pixel; the text is centred on the origin.
// `face` colours the tops, `side` the bevels.
void AddText(Mesh& mesh, const std::string& text, float cell, float y0, float y1, int face, int side, float centreX = 0,
             float centreZ = 0);

// Mirrored copy (left from right) appended to the same mesh.
void AddMirrorX(Mesh& mesh, const Mesh& half);

// A model file holding one frame with one mesh.
struct SingleMesh {
    std::string file;
    std::string frame;
    Mesh mesh;
};

// The models of a list of single-mesh files, in the list's order, each mesh's faces grouped by
// material.
std::vector<NamedModel> SingleFrames(std::vector<SingleMesh> meshes);

}  // namespace assetgen

namespace assetgen {

// Surface of revolution about the y axis: profile points (radius, y) from the bottom up.
void AddRevolveY(Mesh& mesh, const std::vector<std::array<float, 2>>& profile, int segments, bool flat, int material,
                 float phase = 0);

// A translucent halo around a glowing core: the classic look of an energy bullet.
void AddGlowBall(Mesh& mesh, V3 centre, float core, float halo, const Material& coreMat, const Material& haloMat);

}  // namespace assetgen
