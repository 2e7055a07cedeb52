#pragma once

// The four-vertex quads the scene's sprites are made from. Each lies in the y = 0 plane of its
// own space with the normal (0, 1, 0) and opaque white.

#include <array>

#include "scene/EffectSprite.h"

using Quad = std::array<EffectVertex, 4>;

// W wide (x) and D deep (z): (W, 0, 0) with (u, v) = (1, 1), (W, 0, D) with (1, 0), (0, 0, 0)
// with (0, 1), (0, 0, D) with (0, 0).
constexpr Quad StandardQuad(float width, float depth) {
    return {{{width, 0, 0, 0, 1, 0, 0xFFFFFFFF, 1, 1},
             {width, 0, depth, 0, 1, 0, 0xFFFFFFFF, 1, 0},
             {0, 0, 0, 0, 1, 0, 0xFFFFFFFF, 0, 1},
             {0, 0, depth, 0, 1, 0, 0xFFFFFFFF, 0, 0}}};
}

// A star: 1.2 x 1.2 with its far edge only 1.0 wide.
constexpr Quad StarQuad() {
    Quad quad = StandardQuad(1.2f, 1.2f);
    quad[1].x = 1.0f;
    return quad;
}

// An explosion: 3.2 x 3.2 showing the first cell of the 4 x 4 sheet.
constexpr Quad ExplosionQuad() {
    Quad quad = StandardQuad(3.2f, 3.2f);
    quad[0].u = 0.25f;
    quad[0].v = 0.25f;
    quad[1].u = 0.25f;
    quad[1].v = 0;
    quad[2].u = 0;
    quad[2].v = 0.25f;
    quad[3].u = 0;
    quad[3].v = 0;
    return quad;
}

constexpr Quad LoadingQuad() { return StandardQuad(28, 21); }
constexpr Quad TitleQuad() { return StandardQuad(21, 21); }
constexpr Quad BarQuad() { return StandardQuad(22, 0.5f); }
constexpr Quad LargeSparkQuad() { return StandardQuad(3.2f, 3.2f); }
constexpr Quad SmallSparkQuad() { return StandardQuad(0.5f, 0.5f); }
constexpr Quad BossExplosionQuad() { return StandardQuad(7, 7); }
