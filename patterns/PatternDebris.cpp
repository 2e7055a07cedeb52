/*
 * Lays out a group at z = 18 while its memberFrame is 0, then lowers each member whose own count
 * has reached 0. The three patterns share the staggered start and differ in their random draws,
 * their fall speed and what happens at the bottom. All draws come from one shared generator, so
 * their order decides which values a member gets.
 */
#include "patterns/PatternDebris.h"

#include "platform/graphics/MathUtil.h"
#include "scene/Entity.h"
#include "scene/Random.h"

namespace {

// Index from which the recycling field's members fall straight in the left half.
constexpr size_t kFirstStraightMember = 100;

// Whole numbers from -15 to 15.
float DrawX() { return static_cast<float>(SharedRandom().Rand() % 31) - 15.0f; }
// One of -0.15, -0.05, 0.05, 0.15.
float DrawDriftX() { return static_cast<float>(SharedRandom().Rand() % 4) * 0.1f - 0.15f; }
// Zero down to -0.09; it is added to z, so it makes the fall faster.
float DrawFallZ() { return static_cast<float>(SharedRandom().Rand() % 10) * -0.01f; }
// A whole number of degrees, turned into radians.
float DrawTilt() { return static_cast<float>(SharedRandom().Rand() % 360) * 0.017444445f; }
float DrawLeftX() { return static_cast<float>(SharedRandom().Rand() % 15) - 15.0f; }

// The part of the layout every falling formation shares. Returns the members.
const std::vector<CEntity*>& InitFall(CEntity* group) {
    group->patternStarted = 1;
    group->groupFrame = 0;
    const std::vector<CEntity*>& members = group->Members();
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        // Member i waits 5 * i frames: member 3 starts at -15 and first moves once its count is
        // back at 0.
        m->memberFrame = -5 * static_cast<int32_t>(i);
        m->alive = 1;
        m->Z() = 18.0f;
    }
    return members;
}

void InitDebris(CEntity* m) {
    m->X() = DrawX();
    m->velocityX = DrawDriftX();
    m->velocityZ = DrawFallZ();
    m->orbitAngle = DrawTilt();
}

// Tilts the member by its fixed angle and moves it by its drift and the base fall speed.
void FallTilted(CEntity* m, float fallSpeed) {
    // The position is saved before the rotation is written into the transform and set again
    // afterwards, so the tilt cannot disturb it.
    const float x0 = m->X(), z0 = m->Z();
    gfx::MatrixRotationY(&m->transform, m->orbitAngle);
    m->X() = x0 + m->velocityX;
    m->Z() = (z0 - fallSpeed) + m->velocityZ;
}

}  // namespace

void CPatternDebrisDrift::Apply(CEntity* group, int32_t) {
    if (group->memberFrame == 0) {
        for (CEntity* m : InitFall(group)) InitDebris(m);
    }
    for (CEntity* m : group->Members()) {
        if (m->memberFrame >= 0) {
            FallTilted(m, 0.2f);
            // Falling 0.2 to 0.29 a frame, a member takes roughly 118 to 170 frames to get here
            // from z = 18.
            if (m->Z() < -16.0f) m->alive = 0;
        }
        m->memberFrame += 1;
    }
    group->memberFrame += 1;
}

void CPatternRain::Apply(CEntity* group, int32_t) {
    if (group->memberFrame == 0) {
        for (CEntity* m : InitFall(group)) {
            m->X() = DrawX();
            // Together with the base 0.4 this gives a fall of 0.4 to 0.59 a frame.
            m->velocityZ = static_cast<float>(SharedRandom().Rand() % 20) * -0.01f;
        }
    }
    for (CEntity* m : group->Members()) {
        if (m->memberFrame >= 0) {
            m->Z() = (m->Z() - 0.4f) + m->velocityZ;
            if (m->Z() < -16.0f) m->alive = 0;
        }
        m->memberFrame += 1;
    }
    group->memberFrame += 1;
}

void CPatternDebrisRecycle::Apply(CEntity* group, int32_t) {
    if (group->memberFrame == 0) {
        const std::vector<CEntity*>& members = InitFall(group);
        for (size_t i = 0; i < members.size(); ++i) {
            CEntity* m = members[i];
            if (i < kFirstStraightMember) {
                InitDebris(m);
            } else {
                // This x and the drift are overwritten just below, but drawing them advances the
                // shared generator; without these draws every later value would change.
                m->X() = DrawX();
                m->velocityX = DrawDriftX();
                m->velocityZ = DrawFallZ();
                m->X() = DrawLeftX();
                m->velocityX = 0.0f;
            }
        }
    }
    const std::vector<CEntity*>& members = group->Members();
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        if (m->memberFrame >= 0) {
            FallTilted(m, 0.4f);
            if (m->Z() < -25.0f) {
                // Back to the top with new values; the member stays in play.
                m->Z() = 18.0f;
                m->X() = DrawX();
                m->velocityX = DrawDriftX();
                m->velocityZ = DrawFallZ();
                if (i < kFirstStraightMember) {
                    m->orbitAngle = DrawTilt();
                } else {
                    m->velocityX = 0.0f;
                    m->X() = DrawLeftX();
                }
            }
        }
        // The count is not reset on a respawn, so a recycled member falls again on the next frame
        // without repeating its first delay.
        m->memberFrame += 1;
    }
    group->memberFrame += 1;
}
