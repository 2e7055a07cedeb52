/*
 * Runs each member through phases chosen by its own memberFrame, while the group's counter only
 * triggers the layout. Facing clears the position, so each phase writes x and z back from the
 * values read first. The escorts read the member's orbitAngle, velocity and counter, which means
 * the member has to be updated before its escort pattern runs.
 */
#include "patterns/PatternSwoopAimFire.h"

#include "scene/GameContext.h"
#include "patterns/FaceAlong.h"
#include "patterns/MemberMotion.h"
#include "patterns/PatternAimedDash.h"
#include "patterns/ShotBursts.h"
#include "platform/graphics/MathUtil.h"
#include "scene/Entity.h"

// Stores the heading less a quarter turn, so that CShotEscortSpiral can turn the escorts by the
// same orbitAngle.
void FaceAlongAimed(CEntity* entity, float dx, float dz) {
    const float theta = FaceAlongHeading(dx, dz);
    // The quarter turn is taken off in double precision.
    entity->orbitAngle = static_cast<float>(static_cast<double>(theta) - 1.57);
    gfx::MatrixRotationY(&entity->transform, -entity->orbitAngle);
}

void CPatternSwoopAimFire::Init(CEntity* group) {
    StartMembers(group, [](CEntity* m, size_t i) {
        // Members 0 and 1 start at x = -2 and 2, members 2 and 3 at 2 and -2, members 4 and 5 at 6
        // and -6.
        const float fk = static_cast<float>(4 * static_cast<int32_t>(i / 2));
        // Member i reaches counter 50, where movement begins, 15 * i frames after member 0.
        m->memberFrame = -15 * static_cast<int32_t>(i);
        m->X() = i % 2 == 0 ? fk - 2.0f : 2.0f - fk;
        m->velocityX = 0.0f;
        m->Z() = static_cast<float>(3 * static_cast<int32_t>(i)) + 15.0f;
        m->velocityZ = -0.6f;
    });
}

void CPatternSwoopAimFire::Apply(CEntity* group, int32_t arg) {
    if (group->memberFrame == 0) Init(group);
    const gfx::Vector3& aim = GameContext().aimPosition;
    const std::vector<CEntity*>& members = group->Members();
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        const int32_t c = m->memberFrame;
        const float x0 = m->X(), z0 = m->Z();
        if (c >= 50) {
            if (c < 460) FaceAlongAimed(m, aim.x - x0, aim.z - z0);
            if (c < 100) {
                // The pair spreads apart while its descent slows.
                const float spread = i % 2 == 0 ? -0.005f : 0.005f;
                m->velocityX = m->velocityX + spread;
                // Fifty frames take velocityZ from -0.6 to -0.1, so member 0 sinks from z = 15 to
                // about -2.25.
                m->velocityZ = m->velocityZ + 0.01f;
                m->X() = x0 + m->velocityX;
                m->Z() = z0 + m->velocityZ;
            } else if (c < 120) {
                // The facing above cleared the position; without this the hovering member would
                // jump to the origin.
                m->X() = x0;
                m->Z() = z0;
            } else if (c < 460) {
                m->X() = x0;
                m->Z() = z0;
                ApplyPattern<CShotEscortSpiral>(m, arg);
            } else {
                // The dash aims anew at frame 460, whatever ran on the member before.
                DashAnewFrom(m, c, 460, x0, z0, arg);
                // Escorts in formation copy the member's velocity when its counter is 460, so this
                // call must follow the dash and precede the increment.
                ApplyPattern<CShotEscortSpiral>(m, arg);
            }
        }
        m->memberFrame += 1;
    }
    group->memberFrame += 1;
}
