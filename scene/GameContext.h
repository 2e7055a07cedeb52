#pragma once

// The game state shared by the application, the entities, the patterns and the score dialog:
// the aim position the patterns read, the sound system, the score and the boss strength; and
// beside it the stage's formation list and the best score of the run. All three are
// process-wide (scene/SceneState.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Device.h"

class CSoundSystem;
class CFormation;

class CGameContext {
public:
    // The player's position as the patterns aim at it (y always 0); published once per tick.
    gfx::Vector3 aimPosition;
    // Not owned: the game application owns the sound system.
    CSoundSystem* sound = nullptr;
    // Reused while effect sprites are created.
    std::shared_ptr<gfx::IndexBuffer> scratchIndices;
    int32_t score = 0;
    int32_t bossStrength = 0;
};

// The one context of the process.
CGameContext& GameContext();

// Every formation of the stage in entry order; a formation's index is its entry number and its
// pattern id.
std::vector<CFormation*>& FormationList();

// The highest score reached at a game over during this run.
int32_t& BestScore();
