/*
 * Turns an entity's heading by a fixed angle per call and moves it one step that way, so the loop
 * grows out of short steps and no centre is stored. The caller sets orbitAngle and orbitRadius
 * beforehand.
 */
#include "patterns/PatternCircle.h"

#include <cmath>

#include "patterns/FaceAlong.h"
#include "scene/Entity.h"

namespace {

// Moves the entity one step in the direction u of the loop, facing it.
void StepAlong(CEntity* e, float u) {
    const float x0 = e->X(), z0 = e->Z();
    e->orbitCos = static_cast<float>(std::cos(static_cast<double>(u)));
    e->orbitSin = static_cast<float>(std::sin(static_cast<double>(u)));
    FaceAlong(e, e->orbitCos, e->orbitSin);
    e->X() = x0 + e->orbitRadius * e->orbitCos;
    e->Z() = z0 + e->orbitRadius * e->orbitSin * 0.6f;
}

}  // namespace

void CPatternCircleCcw::Apply(CEntity* e, int32_t) {
    e->orbitAngle = e->orbitAngle + 0.0471f;
    // The wrap tests the offset heading, so the stored angle can be negative: 4.71 becomes
    // -1.5229, with heading 3.1871.
    if (e->orbitAngle + 4.71f > 6.28f) e->orbitAngle = e->orbitAngle - 6.28f;
    StepAlong(e, e->orbitAngle + 4.71f);
}

void CPatternCircleCw::Apply(CEntity* e, int32_t) {
    e->orbitAngle = e->orbitAngle - 0.0471f;
    if (e->orbitAngle - 4.71f < 0.0f) e->orbitAngle = e->orbitAngle + 6.28f;
    StepAlong(e, e->orbitAngle - 4.71f);
}
