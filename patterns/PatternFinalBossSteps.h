#pragma once

// The final boss's coordination and destruction steps, run by its formation pattern after the
// members' own patterns.

#include <vector>

class CEntity;

// While the strength is below 175000: the parts are held in attack while any gun of theirs is
// busy and sweep for 350 frames once all are idle; the dasher's countdown runs while idle.
void CoordinateFinalBossAttack(const std::vector<CEntity*>& members);

// While the strength is below 165000: explosion bursts on the three parts, and all four
// members leave play.
void DestroyFinalBoss(const std::vector<CEntity*>& members);
