#pragma once

// A list of effect sprites in creation order: the star field, an entity's hit sparks or its
// explosion. Lists are moved by effect commands. Sprites are held by shared pointers because
// entity copies share their prototype's sprites: a list never frees a sprite another list holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/EffectSprite.h"

class CEffectCommand;

// Result of Create when a sprite cannot be made ("Could not load required media.").
constexpr gfx::Result kCouldNotLoadMedia = static_cast<gfx::Result>(0x8200000B);

class CEffectList {
public:
    // Appends `count` sprites made from the same four vertices. Returns kCouldNotLoadMedia as
    // soon as one cannot be created; the sprites made before stay.
    gfx::Result Create(gfx::Device* device, const EffectVertex vertices[4], int32_t count);
    void Apply(CEffectCommand* command);
    // Seeds the shared random generator from the clock and lays the sprites out as a star field.
    void SeedStarField();
    void ReleaseVolatile();
    void ReleaseContent();

    size_t size() const { return sprites.size(); }
    bool empty() const { return sprites.empty(); }
    CEffectSprite& operator[](size_t i) const { return *sprites[i]; }
    auto begin() const { return sprites.begin(); }
    auto end() const { return sprites.end(); }

    std::vector<std::shared_ptr<CEffectSprite>> sprites;
};
