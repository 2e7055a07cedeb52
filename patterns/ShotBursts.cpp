/*
 * Moves an enemy's members as bullets or escorts, using orbitAngle as the heading and orbitRadius
 * as the speed. Each pattern has a start step guarded by the enemy's patternStarted, then a loop
 * that runs every call and advances every member's counter. A negative counter means the member is
 * still waiting. The burst and the fan share the start guard, the flight step and the box that
 * ends a flight; the escorts have their own start and steering.
 */
#include "patterns/ShotBursts.h"

#include <cmath>
#include <memory>

#include "patterns/ShotLauncher.h"
#include "platform/graphics/MathUtil.h"
#include "scene/Entity.h"

namespace {

// Copies the position alone and leaves the member's rotation as it is.
void TakePosition(CEntity* member, CEntity* from) {
    member->X() = from->X();
    member->Y() = from->Y();
    member->Z() = from->Z();
}

void SetDirection(CEntity* member) {
    member->orbitCos = static_cast<float>(std::cos(static_cast<double>(member->orbitAngle)));
    member->orbitSin = static_cast<float>(std::sin(static_cast<double>(member->orbitAngle)));
}

// One frame along orbitAngle at the speed orbitRadius.
void FlightStep(CEntity* member) {
    SetDirection(member);
    member->X() = member->X() + member->orbitCos * member->orbitRadius;
    member->Z() = member->Z() + member->orbitRadius * member->orbitSin;
}

// The bounds are strict, so a bullet exactly on an edge already counts as outside.
bool InsideBurstBox(CEntity* member) {
    const float x = member->X(), z = member->Z();
    return -16.0f < x && x < 16.0f && -15.0f < z && z < 15.0f;
}

// On the pattern's first frame, and only while the enemy lives, starts each member with its
// index.
template <class Start>
void StartLivingOnce(CEntity* enemy, const std::vector<CEntity*>& members, Start start) {
    if (enemy->patternStarted != 0) return;
    // Set before the check on alive, so an enemy that is not alive uses up its start: its members
    // are not set up until something clears the flag again.
    enemy->patternStarted = 1;
    if (enemy->alive != 1) return;
    int32_t k = 0;
    for (CEntity* m : members) start(m, k++);
}

// Start direction offsets of the first four escorts: 210, 330, 240 and 300 degrees.
constexpr float kEscortOffsets[4] = {3.6633334f, 5.7566667f, 4.186667f, 5.2333336f};

}  // namespace

void CShotRadialBurst::Apply(CEntity* enemy, int32_t) {
    const std::vector<CEntity*>& members = enemy->Members();
    StartLivingOnce(enemy, members, [enemy](CEntity* m, int32_t k) {
        if (m->memberFrame == 0) TakePosition(m, enemy);
        m->orbitRadius = 0.2f;
        // Bullet 5 waits ten frames, while its place stays where the enemy was at the start.
        m->memberFrame = -2 * k;
        m->velocityX = 0.0f;
        // The step is 15 degrees, so 24 bullets close the circle.
        m->orbitAngle = static_cast<float>(k) * 0.2616667f;
    });
    for (CEntity* m : members) {
        if (m->memberFrame >= 0) {
            // An enemy that has died shows no new bullets, but those already in flight carry on.
            if (enemy->alive == 1 && m->memberFrame == 0) m->alive = 1;
            if (InsideBurstBox(m)) {
                FlightStep(m);
            } else {
                // velocityX counts the re-fires: one more flight, 120 frames later.
                if (m->velocityX < 1.0f) {
                    // Subtracting instead of assigning keeps the interval even: a bullet that
                    // leaves the box at counter 80 goes to -40 and reaches 0 again exactly 120
                    // frames after its first release.
                    m->memberFrame -= 120;
                    // The second flight begins where the enemy is now, not where it will be at the
                    // release.
                    TakePosition(m, enemy);
                    m->velocityX = m->velocityX + 1.0f;
                }
                m->alive = 0;
            }
        }
        m->memberFrame += 1;
    }
}

void CShotFan::Apply(CEntity* enemy, int32_t) {
    const std::vector<CEntity*>& members = enemy->Members();
    StartLivingOnce(enemy, members, [enemy](CEntity* m, int32_t k) {
        m->alive = 1;
        m->X() = enemy->X();
        m->Y() = enemy->Y();
        m->Z() = enemy->Z() + 0.8f;
        m->orbitRadius = 0.3f;
        m->memberFrame = 0;
        m->velocityX = 0.0f;
        // Bullet 0 heads at 240 degrees and bullet 3 at 270, straight toward -z; seven bullets
        // span 240 to 300, evenly on both sides.
        m->orbitAngle = (static_cast<float>(k) * 10.0f + 240.0f) * 0.017444445f;
    });
    for (CEntity* m : members) {
        if (m->memberFrame >= 0) {
            if (InsideBurstBox(m)) {
                FlightStep(m);
            } else {
                // There is no second flight here: the bullet stays outside the box and hidden
                // until the start step runs again.
                m->alive = 0;
            }
        }
        m->memberFrame += 1;
    }
}

void CShotEscortSpiral::Apply(CEntity* enemy, int32_t arg) {
    const std::vector<CEntity*>& members = enemy->Members();
    if (enemy->patternStarted == 0) {
        enemy->patternStarted = 1;
        enemy->groupFrame = 0;
        int32_t k = 0;
        for (CEntity* m : members) {
            m->alive = 0;
            // Integer division pairs the escorts: 0 and 1 start at 0, 2 and 3 at -15, 4 and 5 at
            // -30.
            m->memberFrame = -15 * (k / 2);
            TakePosition(m, enemy);
            // The table has four entries; from the fifth escort on, orbitAngle keeps the value it
            // had.
            if (k < 4) m->orbitAngle = enemy->orbitAngle + kEscortOffsets[k];
            m->orbitRadius = 0.2f;
            ++k;
        }
    }
    int32_t k = 0;
    for (CEntity* m : members) {
        // The rotations below clear the position, so it is worked out in these locals and written
        // back at the end for waiting escorts too.
        float x0 = m->X();
        float z0 = m->Z();
        if (m->memberFrame >= 0 && m->memberFrame < 40) {
            // Spiral out: odd escorts turn one way, even ones the other, slowing down.
            if (m->memberFrame == 0) m->alive = 1;
            if (k % 2 == 1) {
                // Forty frames of this bend the path by about 0.126 radians, roughly 7 degrees.
                m->orbitAngle = m->orbitAngle + 0.00314f;
                if (m->orbitAngle > 6.28f) m->orbitAngle = m->orbitAngle - 6.28f;
            } else {
                m->orbitAngle = m->orbitAngle - 0.00314f;
                if (m->orbitAngle < 0.0f) m->orbitAngle = m->orbitAngle + 6.28f;
            }
            SetDirection(m);
            gfx::MatrixRotationY(&m->transform, -(m->orbitAngle + 1.57f));
            x0 = x0 + m->orbitRadius * m->orbitCos;
            z0 = z0 + m->orbitRadius * m->orbitSin;
            // From 0.2 the speed falls to about 0 in forty frames, just as the spiral ends, after
            // a path of about 4.1.
            m->orbitRadius = m->orbitRadius - 0.005f;
        } else if (m->memberFrame >= 40) {
            // Formation flight: face as the enemy does; fire, or follow its final dash.
            m->orbitAngle = enemy->orbitAngle;
            gfx::MatrixRotationY(&m->transform, -enemy->orbitAngle);
            if (enemy->memberFrame >= 460) {
                if (enemy->memberFrame == 460) {
                    // Taken on this one frame only, so the enemy's dash velocity must be set
                    // before this call and the escort must already be in formation.
                    m->velocityX = enemy->velocityX;
                    m->velocityZ = enemy->velocityZ;
                }
                x0 = x0 + m->velocityX;
                z0 = z0 + m->velocityZ;
            } else if (m->memberFrame > 55) {
                // Firing begins at counter 56, after 16 frames in formation. The launcher is a
                // temporary, so nothing is carried in it from one frame to the next.
                CShotLauncher launcher;
                m->Accept(&launcher, arg);
            }
        }
        m->X() = x0;
        m->Z() = z0;
        // Tests the new z, so the escort is hidden in the same frame in which it crosses the
        // limit.
        if (z0 < -15.0f) m->alive = 0;
        m->memberFrame += 1;
        ++k;
    }
}
