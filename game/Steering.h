#pragma once

// The player's steering for one frame: the arrow keys change the ship's velocity in steps of
// 0.05 (x) and 0.03 (z) up to the limits 0.4 and 0.3, a released axis decays by 0.01, the speed
// is held at 0.4 at most, and the ship moves unless it is at the edge of the field. Velocities
// and positions are single precision; the limits, the field edges and the speed limit's
// arithmetic are double precision.

namespace wnd {
class KeySource;
}
class CEntity;

// Field edges: the ship moves left only while x > kFieldLeft, and so on (strict).
constexpr double kFieldLeft = -13.8;
constexpr double kFieldRight = 13.5;
constexpr double kFieldNear = -12.5;
constexpr double kFieldFar = 10.5;

void SteerShip(CEntity& ship, wnd::KeySource& keys);
