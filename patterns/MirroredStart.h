#pragma once

// The start of the accelerating entries that come in from both sides: members alternate
// between a start and its mirror image across x = 0, five frames apart.

#include <cstdint>
#include <vector>

#include "patterns/MemberMotion.h"
#include "scene/Entity.h"

struct MirroredStart {
    float x, z;                  // the even members' position
    float velocityX, velocityZ;  // and velocity
    float accelX, accelZ;        // and acceleration (kept in orbitCos and orbitSin)
};

inline void LayOutMirrored(const std::vector<CEntity*>& members, const MirroredStart& start) {
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        const bool even = i % 2 == 0;
        // 0 - v, not -v: a zero stays +0 on the mirrored side.
        const auto side = [even](float v) { return even ? v : 0.0f - v; };
        m->memberFrame = -5 * static_cast<int32_t>(i);
        m->X() = side(start.x);
        m->Z() = start.z;
        m->velocityX = side(start.velocityX);
        m->velocityZ = start.velocityZ;
        AccelerationX(m) = side(start.accelX);
        AccelerationZ(m) = start.accelZ;
    }
}
