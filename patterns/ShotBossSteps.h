#pragma once

// Steps shared by the boss patterns: rings of twelve members that spiral out from the boss and
// face as it does, and the position of a final boss part.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/Types.h"

class CEntity;

// Angle between two neighbours of a twelve-member ring: 30 degrees.
inline constexpr float kRingStep = 0.5233333f;

// Replaces the member's transform by the rotation about the vertical axis by `rotation`,
// keeping its x and z (y becomes 0).
void RotateKeepingPlace(CEntity* member, float rotation);

// Replaces the member's transform by the rotation that faces it toward the heading `angle`,
// keeping its x and z (y becomes 0).
void TurnTowardKeepingPlace(CEntity* member, float angle);

// Replaces the member's transform by the boss's facing (the rotation by -orbitAngle of the
// boss), keeping the member's x and z (y becomes 0).
void FaceAsKeepingPlace(CEntity* member, const CEntity* boss);

// One frame of the spiral out: heading from orbitAngle, move by orbitRadius along it, then slow
// down by 0.005.
void SpiralStep(CEntity* member);

// The members [first, first + 12) that exist in the list.
std::span<CEntity* const> RingRun(const std::vector<CEntity*>& members, size_t first);

// Starts a boss ring: the boss's pattern and clock start, and member k of the ring, hidden with
// its counter at 0, sits on the boss with the heading k ring steps past the boss's (brought
// below 6.28 when `wrap`) and the speed `speed`.
void GatherRing(CEntity* boss, std::span<CEntity* const> ring, float speed, bool wrap);

// On the part's first application only: holds bullet i back by delay * (i / perWave) frames.
void StaggerOnce(CEntity* part, std::span<CEntity* const> bullets, int32_t delay, int32_t perWave);

// The world matrix of a final boss part (an animated entity), whose fourth row is its position;
// for any other entity its transform.
gfx::Matrix PartWorld(CEntity* part);

// The unit direction from (fromX, fromZ) to the player's aim position divided by `scale`, with
// the squares taken in double precision; no movement when the player is exactly there.
void AimAtPlayer(float fromX, float fromZ, double scale, float* velocityX, float* velocityZ);
