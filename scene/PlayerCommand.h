#pragma once

// The player's weapon commands. Like every behaviour object they hold no game state: the tick
// creates each one, applies it to the ship once and deletes it, and everything that lasts lives
// in the ship and its shots.

#include <cstdint>
#include <vector>

class CEntity;
class CShooter;
class CShotEntity;

class CPlayerCommand {
public:
    virtual ~CPlayerCommand() = default;
    // One frame of the weapon on the shooter; the argument is not read. The base does nothing.
    virtual void Apply(CShooter* shooter, int32_t arg);
};

// Shots fly up to this depth and are retired past it.
constexpr float kShotFarDepth = 16.0f;

// Takes a shot out of play: it is free for the next launch.
void RetireShot(CEntity* shot);

// One frame of flight along each alive shot's Bezier curve, with the curve parameter step.
void FlyAlongCurves(const std::vector<CEntity*>& shots, float step);

// The gauge's drain: below 0 it rolls back into the level below (490), or stays at 0 at level 0.
void DrainGauge(CShooter* shooter, float amount);
