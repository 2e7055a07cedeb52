#pragma once

// Row scripts: a row formation goes through fixed phases on the group's clock (its
// memberFrame), each phase a sub-pattern applied to the whole group.

#include <cstdint>

#include "patterns/Pattern.h"
#include "scene/Entity.h"

// Formation 3: wander (clock 1..499), sway and fire (500..749), dive away (750 on).
class CPatternRowScript : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};

// Formation 10: the row drifts as one (clock 0..199), then dives away member after member.
class CPatternRowDriftDive : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;
};

// Lays the members out in a row from x = 5 leftward, two apart, at z = 3.
void PlaceRow(CEntity* group);

// The opening phases of a row script: the row is placed when the clock is 0, the clock advances,
// then the group wanders until `swayFrom` and sways and fires (re-armed at swayFrom) until
// `diveFrom`. Returns the advanced clock; from diveFrom on the caller runs its own dive.
int32_t RunRowOpening(CEntity* group, int32_t arg, int32_t swayFrom, int32_t diveFrom);

// Applies a sub-pattern of type P to the group.
template <class P>
void ApplySubPattern(CEntity* target, int32_t arg) {
    P pattern;
    target->Accept(&pattern, arg);
}
