#pragma once

// Flight behaviours of single enemy bullets, given by the shot launcher by the shooter's mode.
// Each keeps its whole state in the bullet's fields.

#include <cstdint>

#include "patterns/Pattern.h"

// Flies at 0.2 per frame toward where the player was when the bullet was first applied.
class CShotAimed : public CShotPattern {
public:
    void Apply(CEntity* bullet, int32_t arg) override;
};

// As CShotAimed at 0.4 per frame; moves only once its own counter is 0 or more, and advances
// that counter itself.
class CShotAimedFast : public CShotPattern {
public:
    void Apply(CEntity* bullet, int32_t arg) override;
};

// Falls straight toward the player's side at 0.3 per frame.
class CShotDrop : public CShotPattern {
public:
    void Apply(CEntity* bullet, int32_t arg) override;
};

// Steers toward the player during its first 110 frames, speeding up as long as it flies.
class CShotHoming : public CShotPattern {
public:
    void Apply(CEntity* bullet, int32_t arg) override;
};
