#pragma once

// Turning an entity to face a direction on the play plane.

class CEntity;

// The heading of the direction (dx, dz) in radians, 0 to 6.28: the angle of atan(dz / dx) moved
// into the right half-turn. dx = 0 is taken as 0.0001, so a direction straight along z keeps
// the branch for positive dx.
float FaceAlongHeading(float dx, float dz);

// The heading `a` turned by `step` toward the heading `theta` along the shorter way round,
// kept within 0 to 6.28.
float TurnToward(float a, float theta, float step);

// Replaces the entity's whole transform by the rotation about the vertical axis that points its
// local -z axis along (dx, dz). The position row is cleared: the caller writes x and z back.
void FaceAlong(CEntity* entity, float dx, float dz);
