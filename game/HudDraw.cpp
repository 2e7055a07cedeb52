/*
 * Rewrites a bar's quad in its vertex buffer, draws an entity under a translation built on the
 * spot, and steps a notice's blink with the notice's own phase as the only counter.
 */
#include "game/HudDraw.h"

#include "platform/graphics/MathUtil.h"
#include "scene/Entity.h"
#include "scene/SceneFile.h"

namespace {

constexpr uint32_t kBarBytes = 4 * sizeof(EffectVertex);  // 144
constexpr float kBarDepth = 0.4f;

}  // namespace

void WriteBar(CEffectSprite& bar, const BarVertices& corners) {
    if (!bar.mesh) return;
    gfx::VertexBuffer* buffer = bar.mesh->GetVertexBuffer();
    void* data = nullptr;
    if (buffer == nullptr || gfx::Failed(buffer->Lock(0, kBarBytes, &data, 0))) return;
    auto* vertices = static_cast<EffectVertex*>(data);
    const float x[4] = {corners.length, corners.length, 0, 0};
    const float z[4] = {0, kBarDepth, 0, kBarDepth};
    // Length and uEnd shrink together, so a bar is cut off and not squeezed: at 250 hit points
    // DrawHeadUpBars passes 11 and 0.5, half of the full 22 and 1.
    const float u[4] = {corners.uEnd, corners.uEnd, 0, 0};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = x[i];
        vertices[i].z = z[i];
        vertices[i].u = u[i];
        vertices[i].v = corners.v[i];
    }
    buffer->Unlock();
}

void DrawEntityAt(gfx::Device* device, CSceneFile& entity, float x, float y, float z) {
    gfx::Matrix at;
    gfx::MatrixTranslation(&at, x, y, z);
    entity.Render(device, &at);
}

void StepBlink(CEntity& notice, int32_t firstHalf) {
    // Counted before it is tested: from phase 0, calls 1 to 19 set firstHalf, 20 to 39 the
    // opposite, and call 40 only resets the phase.
    notice.phase += 1;
    if (notice.phase < 20)
        notice.alive = firstHalf;
    else if (notice.phase < 40)
        notice.alive = firstHalf ? 0 : 1;
    else
        notice.phase = 0;
}
