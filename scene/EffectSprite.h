#pragma once

// One alpha-blended textured quad: a star, a spark, an explosion frame or a head-up bar. A
// sprite is started at a position, counts its draws and goes inactive after 10 or 20 of them,
// optionally stepping through the cells of a 4 x 4 texture sheet.

#include <cstdint>
#include <memory>

#include "platform/graphics/Device.h"
#include "platform/graphics/Mesh.h"

// Vertex of a sprite quad: position, normal, diffuse colour, one texture coordinate pair.
struct EffectVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    uint32_t diffuse = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(EffectVertex) == 36);

class CEffectList;

// A sprite's `active`: an int as before. Each write of it tells the effect list the sprite is
// bound to (EffectList.h) that the list may be running again.
class CEffectActive {
public:
    CEffectActive() = default;
    CEffectActive(int32_t value) : value_(value) {}  // NOLINT: an int as before
    CEffectActive(const CEffectActive&) = delete;
    CEffectActive& operator=(const CEffectActive& other) { return *this = other.value_; }
    CEffectActive& operator=(int32_t value);
    operator int32_t() const { return value_; }  // NOLINT: an int as before

private:
    friend class CEffectList;
    int32_t value_ = 0;
    CEffectList* list_ = nullptr;
};

constexpr uint32_t kEffectVertexFvf = gfx::FvfXyz | gfx::FvfNormal | gfx::FvfDiffuse | gfx::FvfTex1;  // 0x152

// The shared textures of the three draw modes, loaded by the scene setup and kept for the
// process (scene/SceneState.h): mode 0 "minibomb.bmp", mode 1 "flash.bmp" (a 4 x 4 sheet),
// mode 2 "bomb.bmp".
struct EffectTextures {
    std::shared_ptr<gfx::Texture> miniBomb;
    std::shared_ptr<gfx::Texture> flash;
    std::shared_ptr<gfx::Texture> bomb;
};
EffectTextures& SharedEffectTextures();

class CEffectSprite {
public:
    CEffectSprite() = default;
    ~CEffectSprite() = default;
    CEffectSprite(const CEffectSprite&) = delete;
    CEffectSprite& operator=(const CEffectSprite&) = delete;

    // Builds the quad (2 faces, room for 6 vertices, the first 4 used) from four vertices.
    gfx::Result Create(gfx::Device* device, const EffectVertex vertices[4]);
    // Position = row 4 of m minus (dx, dy, dz); restarts the sprite at frame 0.
    void Start(const gfx::Matrix& m, float dx, float dy, float dz);
    // Draws the quad at `transform` with the texture.
    void Draw(gfx::Device* device, gfx::Texture* texture);
    // Draws with the shared texture of the mode (0, 1 or 2) and advances the sprite's life.
    void DrawByMode(gfx::Device* device, int32_t mode);
    // Success while the sprite has its mesh; nothing is rebuilt.
    gfx::Result Restore(gfx::Device* device);
    void ReleaseVolatile();
    void ReleaseContent();
    // Back to idle for a stage restart, with the sheet at its first cell.
    void ResetToIdle();

    std::shared_ptr<gfx::Mesh> mesh;
    EffectVertex vertexTemplate[4];
    gfx::Matrix transform;
    float speedX = 0;
    float speedZ = 0;
    CEffectActive active = 0;
    int32_t cellTick = 0;
    float cellU = 0;
    float cellV = 0;
    int32_t frame = -1;

private:
    // Sets the transform and, on a device that draws, the blend and texture states; returns
    // whether the device draws.
    bool SetStates(gfx::Device* device) const;
    void AdvanceCell();
    void WriteTexCoords(float u, float v);
};
