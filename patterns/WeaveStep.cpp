/*
 * Runs one frame of a group's movement, with the rule supplying the layout and the motion and this
 * code fixing their order. The layout comes before the member loop, so members can already move in
 * the frame that places them.
 */
#include "patterns/WeaveStep.h"

#include "patterns/MemberMotion.h"
#include "scene/Entity.h"

void RunWeaveStep(CEntity* group, const WeaveRule& rule) {
    const std::vector<CEntity*>& members = group->Members();
    const bool clock = rule.trigger == WeaveRule::Trigger::Clock;
    if (clock ? group->memberFrame == 0 : group->patternStarted == 0) {
        group->patternStarted = 1;
        group->groupFrame = 0;
        rule.init(members);
    }
    int32_t index = 0;
    for (CEntity* m : members) {
        const bool moves = m->memberFrame >= rule.startFrame;
        if (moves) rule.move(m, index);
        if ((moves || !rule.retireOnlyWhenMoved) && m->Z() < -15.0f) m->alive = 0;
        m->memberFrame += 1;
        ++index;
    }
    if (clock) {
        group->memberFrame += 1;
    } else {
        group->groupFrame += 1;
    }
}

void AccelerateAndMove(CEntity* member, int32_t) {
    // The velocity changes before the move, so from rest an acceleration of 0.01 already shifts
    // the member by 0.01 in this frame.
    member->velocityX = member->velocityX + AccelerationX(member);
    member->velocityZ = member->velocityZ + AccelerationZ(member);
    MoveByVelocity(member);
}
