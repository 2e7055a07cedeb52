#pragma once

// Drawing helpers of the head-up display: a bar quad's per-frame vertices and an entity drawn
// at a position.

#include "platform/graphics/Device.h"
#include "scene/EffectSprite.h"

class CEntity;
class CSceneFile;

// The four corners of a bar: far end at x = length with texture u = uEnd, origin at x = 0 with
// u = 0; vertices 0 and 2 lie at z = 0, 1 and 3 at z = 0.4; v gives each vertex's texture row.
struct BarVertices {
    float length;
    float uEnd;
    float v[4];
};

// Rewrites x, z, u and v of the bar's four vertices (y, normal and colour stay).
void WriteBar(CEffectSprite& bar, const BarVertices& corners);

// One frame of a notice's blink in 40-frame cycles counted by its phase: alive is `firstHalf`
// for the first 20 frames of a cycle and the other for the next 20; the 40th starts a new cycle
// and leaves alive as it was.
void StepBlink(CEntity& notice, int32_t firstHalf);

// Draws the entity's frame tree under a pure translation to (x, y, z).
void DrawEntityAt(gfx::Device* device, CSceneFile& entity, float x, float y, float z);
