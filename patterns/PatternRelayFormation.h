#pragma once

// The relay formation of eighteen: carriers 0 to 8 cross the field low and each throws its
// spark (its first member) at its partner nine places further on; line members 9 to 15 form a
// wedge and fire fans, and a line member reached by its spark dashes at the player with it;
// reserves 16 and 17 fly to the slots of fallen line members, or climb away after frame 520.

#include <cstdint>
#include <vector>

#include "patterns/Pattern.h"

class CPatternRelayFormation : public CPattern {
public:
    void Apply(CEntity* group, int32_t arg) override;

private:
    void Init(const std::vector<CEntity*>& members, CEntity* group);
};
