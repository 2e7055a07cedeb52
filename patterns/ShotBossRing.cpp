/*
 * Moves the boss's first twelve members through phases whose limits depend on the member's index,
 * so one shared start still gives a staggered ring. GatherRing sets all counters to 0 and the loop
 * advances them, including those of members still waiting. The field orbitCos changes meaning on
 * the way: a cosine during the spiral, an angle on the circle from counter 110.
 */
#include "patterns/ShotBossRing.h"

#include <cmath>

#include "patterns/ShotBossSteps.h"
#include "scene/Entity.h"

namespace {

constexpr float kCircleRadius = 4.3f;
constexpr float kDegree = 0.017444445f;

// Adds `step` to the member's place on the circle, kept in orbitCos, wrapping above 6.28.
void AdvanceOnCircle(CEntity* member, float step) {
    member->orbitCos = member->orbitCos + step;
    if (member->orbitCos > 6.28f) member->orbitCos -= 6.28f;
}

float SinF(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float CosF(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }

}  // namespace

void CShotBossRing::Init(CEntity* boss, const std::vector<CEntity*>& members) {
    GatherRing(boss, members, 0.21f, true);
}

void CShotBossRing::Apply(CEntity* boss, int32_t) {
    const std::vector<CEntity*>& members = boss->Members();
    if (boss->patternStarted == 0) Init(boss, members);

    int32_t k = 0;
    for (CEntity* m : RingRun(members, 0)) {
        const int32_t t = m->memberFrame;
        const float x0 = m->X(), z0 = m->Z();
        if (t < 5 * k) {
            // still waiting for its turn
        } else if (t < 5 * k + 40) {
            // Member 3 appears at counter 15 and spirals until 54; member 11 does so from 55 to
            // 94, which leaves it 15 frames of holding before 110.
            if (t == 5 * k) m->alive = 1;
            // Starting at 0.21 and losing 0.005 a frame, forty steps cover 4.5, close to the
            // circle's radius of 4.3.
            SpiralStep(m);
        } else if (t < 110) {
            m->orbitAngle = boss->orbitAngle;
            FaceAsKeepingPlace(m, boss);
        } else if (t < 256 + 3 * k) {
            // Circling: the place on the circle turns with the boss's spin.
            m->orbitAngle = boss->orbitAngle;
            FaceAsKeepingPlace(m, boss);
            // The circle takes x from the sine and z from the cosine, the reverse of the spiral,
            // so the angle is negated to keep the members in the same order round the boss.
            if (t == 110) m->orbitCos = static_cast<float>(k) * -kRingStep;
            // The boss's velocityY is used as degrees per frame and converted to radians.
            AdvanceOnCircle(m, boss->velocityY * kDegree);
            m->X() = boss->X() + kCircleRadius * SinF(m->orbitCos);
            m->Z() = boss->Z() + kCircleRadius * CosF(m->orbitCos);
        } else if (t < 290 + 3 * k) {
            // Drift: half a degree a frame along a small ellipse.
            m->orbitAngle = boss->orbitAngle;
            FaceAsKeepingPlace(m, boss);
            m->orbitCos = static_cast<float>(static_cast<double>(m->orbitCos) + 0.008722222);
            if (m->orbitCos > 6.28f) m->orbitCos -= 6.28f;
            // Moves on from the member's own last place, so the boss's movement no longer carries
            // it.
            m->X() = x0 + 0.2f * SinF(m->orbitCos);
            m->Z() = z0 + 0.1f * CosF(m->orbitCos);
        } else {
            // Stops at the first value of 6.28 or more, so the member ends close to a full turn,
            // facing as at angle 0.
            if (m->orbitAngle < 6.28f) m->orbitAngle += 0.1f;
            RotateKeepingPlace(m, -m->orbitAngle);
        }
        if (m->Z() < -17.0f) m->alive = 0;
        m->memberFrame += 1;
        ++k;
    }
}
