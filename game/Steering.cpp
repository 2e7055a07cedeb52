#include "game/Steering.h"

#include <cmath>

#include "platform/window/KeyState.h"
#include "scene/Entity.h"

namespace {

// A key counts as down when either its held bit or its pressed-since-last-query bit is set.
bool Down(wnd::KeySource& keys, int virtualKey) { return keys.GetAsyncKeyState(virtualKey) != 0; }

// The decay of a released axis: 0.01 toward 0, leaving a remainder smaller than 0.01.
void Decay(float& velocity) {
    if (velocity > 0 && velocity - 0.01f > 0) velocity -= 0.01f;
    if (velocity < 0 && velocity + 0.01f < 0) velocity += 0.01f;
}

}  // namespace

void SteerShip(CEntity& ship, wnd::KeySource& keys) {
    float& vx = ship.velocityX;
    float& vz = ship.velocityZ;

    // Within an axis the second key is read only when the first is up or at its limit.
    if (Down(keys, wnd::VK_LEFT) && static_cast<double>(vx) > -0.4) {
        vx -= 0.05f;
    } else if (Down(keys, wnd::VK_RIGHT) && static_cast<double>(vx) < 0.4) {
        vx += 0.05f;
    } else {
        Decay(vx);
    }

    if (Down(keys, wnd::VK_DOWN) && static_cast<double>(vz) > -0.3) {
        vz -= 0.03f;
    } else if (Down(keys, wnd::VK_UP) && static_cast<double>(vz) < 0.3) {
        vz += 0.03f;
    } else {
        Decay(vz);
    }

    // The length and the scaling are computed in double precision (the square root's type) and
    // stored back in single precision; this makes a held key alternate at its limit.
    const double length = std::sqrt((100.0 * vz) * (100.0 * vz) + (100.0 * vx) * (100.0 * vx));
    if (length > 40.0) {
        vx = static_cast<float>(vx * 40.0 / length);
        vz = static_cast<float>(vz * 40.0 / length);
    }

    const double x = ship.X();
    const double z = ship.Z();
    if ((vx < 0 && x > kFieldLeft) || (vx > 0 && x < kFieldRight)) ship.X() += vx;
    if ((vz < 0 && z > kFieldNear) || (vz > 0 && z < kFieldFar)) ship.Z() += vz;
}
