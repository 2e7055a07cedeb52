#pragma once

// The frame step that the weaves and curved entries share: an init step, then per member a
// move once its counter has reached the start frame, a retire test below z = -15 and the
// counter step, then the group's counter step. Each class fills the step in with its rule.

#include <cstdint>
#include <vector>

class CEntity;

struct WeaveRule {
    enum class Trigger {
        StartedFlag,  // init when the group's patternStarted is 0; groupFrame counts frames
        Clock,        // init when the group's memberFrame is 0; memberFrame counts frames
    };
    Trigger trigger;
    // A member moves once its memberFrame is at least this.
    int32_t startFrame;
    // Retire only in frames in which the member moved (else in every frame).
    bool retireOnlyWhenMoved;
    // Lays out the members; the group's patternStarted and groupFrame are already set.
    void (*init)(const std::vector<CEntity*>& members);
    // Updates the velocity of member `index` and moves it.
    void (*move)(CEntity* member, int32_t index);
};

void RunWeaveStep(CEntity* group, const WeaveRule& rule);

// Adds the accelerations (AccelerationX, AccelerationZ) to the velocity, then the velocity to x and z.
void AccelerateAndMove(CEntity* member, int32_t index);
