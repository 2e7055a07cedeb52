#include "patterns/PatternLeaderWings.h"

#include "scene/GameContext.h"
#include "patterns/MemberMotion.h"
#include "patterns/ShotBursts.h"
#include "patterns/WeaveStep.h"
#include "scene/Entity.h"

namespace {

struct Start {
    int32_t memberFrame;
    float dx, z, velocityX, accelX;
};

// Leader, right wingman, left wingman; x relative to the player's column.
constexpr Start kStarts[3] = {
    {0, 0.0f, 20.0f, 0.0f, 0.0f},
    {-5, 10.0f, 14.0f, -0.556f, 0.015f},
    {-10, -10.0f, 17.0f, 0.556f, -0.015f},
};

void Init(const std::vector<CEntity*>& members) {
    const float px = GameContext().aimPosition.x;
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        if (i >= 3) {
            m->memberFrame = -5 * static_cast<int32_t>(i);
            continue;
        }
        const Start& s = kStarts[i];
        m->memberFrame = s.memberFrame;
        m->X() = px + s.dx;
        m->Z() = s.z;
        m->velocityX = s.velocityX;
        m->velocityZ = -0.25f;
        AccelerationX(m) = s.accelX;
        // The leader keeps its z acceleration (0 after a stage restart).
        if (i > 0) AccelerationZ(m) = 0.0f;
    }
}

void Move(CEntity* m, int32_t index) {
    const int32_t c = m->memberFrame;
    if (index == 0 && c >= 137) {
        // The leader turns back up the field and fires while it decelerates.
        if (c == 139) {
            m->velocityZ = 0.2f;
            AccelerationZ(m) = -0.01f;
        }
        if (c > 141) ApplyPattern<CShotFan>(m, 0);
        m->velocityZ = m->velocityZ + AccelerationZ(m);
        m->Z() = m->Z() + m->velocityZ;
        return;
    }
    m->velocityX = m->velocityX + AccelerationX(m);
    // The wingmen hold the player's column until their turn-out frame.
    if (index == 1 && m->velocityX >= 0.0f && c < 118) m->velocityX = 0.0f;
    if (index == 2 && m->velocityX <= 0.0f && c < 126) m->velocityX = 0.0f;
    m->velocityZ = m->velocityZ + AccelerationZ(m);
    MoveByVelocity(m);
}

constexpr WeaveRule kRule{WeaveRule::Trigger::Clock, 50, false, Init, Move};

}  // namespace

void CPatternLeaderWings::Apply(CEntity* group, int32_t) { RunWeaveStep(group, kRule); }
